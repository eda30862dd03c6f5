% One plane truss bar of length L and axial stiffness EA, held at node 1,
% with a mass m at the free end that can move only along the bar: a single
% spring-mass oscillator, omega = sqrt(EA/(L·m)), and only that DOF moves.
% (Its report, with n = 4 and hbw = 4, is checked in test_report.)
1;

% name, EA, L, m, xy, km, kr, mk (m = 1 stands for the mass), moving DOF
cases = {
  'along x',                8, 2,   0.5, [0 0; 2 0],   [1 2], [1 1; 0 1], [0 0; 1 0], 3
  'along x, nodes reversed', 8, 2,  0.5, [0 0; 2 0],   [2 1], [1 1; 0 1], [0 0; 1 0], 3
  'along y, stiff and light', 2.1e5, 3.5, 0.02, [1 1; 1 4.5], [1 2], [1 1; 1 0], [0 0; 0 1], 4
};

for i = 1:rows(cases)
  [name, EA, L, m, xy, km, kr, mk, dof] = cases{i, :};
  [nconv, omega, modes] = run_torvak(1, xy, km, EA, kr, m * mk);
  w_ref = sqrt(EA / (L * m));
  x_ref = zeros(4, 1);  x_ref(dof) = 1;
  if nconv != 1 || ! isequal(size(omega), [1 1]) || ! isequal(size(modes), [4 1])
    error('%s: nconv = %d, omega %s, modes %s', name, nconv, mat2str(omega), mat2str(modes));
  end
  if abs(omega - w_ref) > 1e-13 * w_ref
    error('%s: omega = %.17g, expected sqrt(EA/(L*m)) = %.17g', name, omega, w_ref);
  end
  % a single moving DOF scaled to unit length is exactly 1
  if ! isequal(modes, x_ref)
    error('%s: mode %s, expected %s', name, mat2str(modes', 17), mat2str(x_ref'));
  end
end
printf('single bar: %d cases, omega = sqrt(EA/(L*m))\n', rows(cases));
