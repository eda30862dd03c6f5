// A beam of length 2 on the x axis in 8 two-node lines, for
// tests/octave/test_read_msh.m.
Point(1) = {0, 0, 0};
Point(2) = {2, 0, 0};
Line(1) = {1, 2};
Transfinite Curve{1} = 9;
Physical Curve("beam") = {1};
Physical Point("clamped") = {1};
