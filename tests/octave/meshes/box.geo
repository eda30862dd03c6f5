// A unit cube meshed in tetrahedra (gmsh -3), without physical groups, so
// that gmsh saves every element, the triangles of its faces too: for
// tests/octave/test_read_msh.m.
Point(1) = {0, 0, 0};
Point(2) = {1, 0, 0};
Point(3) = {1, 1, 0};
Point(4) = {0, 1, 0};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Line(4) = {4, 1};
Curve Loop(1) = {1, 2, 3, 4};
Plane Surface(1) = {1};
Extrude {0, 0, 1} { Surface{1}; }
Mesh.MeshSizeMax = 0.5;
