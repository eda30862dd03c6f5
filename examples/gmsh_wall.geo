// A concrete wall of 1 m width and 6 m height (thickness 0.2 m, set in
// gmsh_wall.m), for examples/gmsh_wall.m: meshed by Gmsh into eight-node
// quadrangles (torvak_s type 1416) of about 0.25 m, unstructured. The
// physical curve "base" is where the wall stands on its foundation, "top"
// its crown; the physical surface "wall" holds the elements (Gmsh saves
// only the elements of physical groups once any group is defined).
size = 0.25;
Point(1) = {0, 0, 0, size};
Point(2) = {1, 0, 0, size};
Point(3) = {1, 6, 0, size};
Point(4) = {0, 6, 0, size};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 1};
Curve Loop(1) = {1, 2, 3, 4};
Plane Surface(1) = {1};
Physical Curve("base") = {1};
Physical Curve("top") = {3};
Physical Surface("wall") = {1};
// quadrangles of the second order without centre nodes: eight nodes each
Mesh.RecombineAll = 1;
Mesh.ElementOrder = 2;
Mesh.SecondOrderIncomplete = 1;
