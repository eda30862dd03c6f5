// A rectangle of 2 x 1 in a structured (transfinite) mesh of nx x ny cells,
// for tests/octave/test_read_msh.m. Set on the command line of gmsh with
// -setnumber: quad8 1 for eight-node quadrangles (else triangles, of the
// second order with gmsh -order 2), flip 1 for a surface whose normal
// points to -z (its elements' corners then run clockwise).
DefineConstant[ nx = 4, ny = 2, quad8 = 0, flip = 0 ];
Point(1) = {0, 0, 0};
Point(2) = {2, 0, 0};
Point(3) = {2, 1, 0};
Point(4) = {0, 1, 0};
Point(5) = {3, 3, 0};           // on no line: only in the physical group "loose"
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 1};
If (flip)
  Curve Loop(1) = {-4, -3, -2, -1};
Else
  Curve Loop(1) = {1, 2, 3, 4};
EndIf
Plane Surface(1) = {1};
Transfinite Curve{1, 3} = nx + 1;
Transfinite Curve{2, 4} = ny + 1;
Transfinite Surface{1} = {1, 2, 3, 4};
If (quad8)
  Mesh.RecombineAll = 1;
  Mesh.ElementOrder = 2;
  Mesh.SecondOrderIncomplete = 1;
EndIf
Physical Curve("left edge") = {4};
Physical Curve("bottom") = {1};
Physical Curve(7) = {2};        // no name: the right edge
Physical Point("corner") = {3};
Physical Point("loose") = {5};
Physical Surface("plate") = {1};
Physical Surface("plate copy") = {1};
