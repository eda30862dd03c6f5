// A portal frame of two columns of height 3 and a beam of span 4, each in n
// two-node lines, for tests/octave/test_read_msh.m. With -setnumber depth d
// the right column stands at z = d, behind the plane of the left one.
DefineConstant[ n = 3, depth = 0 ];
Point(1) = {0, 0, 0};
Point(2) = {0, 3, 0};
Point(3) = {4, 3, depth};
Point(4) = {4, 0, depth};
Line(1) = {1, 2};
Line(2) = {2, 3};
Line(3) = {3, 4};
Transfinite Curve{1, 2, 3} = n + 1;
Physical Curve("frame") = {1, 2, 3};
Physical Point("feet") = {1, 4};
