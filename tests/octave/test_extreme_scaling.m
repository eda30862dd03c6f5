% Models scaled towards the limits of double precision end in a clear
% failure (no pairs, the warning torvak_s:noModes with its reason) or in
% right pairs, with both solvers: never a pair with a NaN or too large
% residual, a frequency that is not finite, or a mode of zeros.
1;

function check(name, args, omega_exact)
  for solver = {'inverse', 'lanczos'}
    what = sprintf('%s, %s', name, solver{1});
    lastwarn('');
    opts = struct('report', false, 'solver', solver{1});
    [~, nconv, omega, modes, info] = evalc('torvak_s(1, args{:}, opts)');
    [msg, id] = lastwarn();
    if nconv == 0
      if ! strcmp(id, 'torvak_s:noModes') || isempty(msg)
        error('%s: no pair and the warning "%s" (%s)', what, msg, id);
      end
      continue;
    end
    if ! all(isfinite(omega)) || ! all(isfinite(info.residual)) || any(info.residual > 1e-4) ...
       || any(all(modes == 0, 1)) || ! all(isfinite(modes(:)))
      error('%s: omega %s, residual %s', what, mat2str(omega), mat2str(info.residual));
    end
    if isfinite(omega_exact) && abs(omega - omega_exact) > 1e-6 * omega_exact
      error('%s: omega %.17g, exact %.17g', what, omega, omega_exact);
    end
  end
end

% A bar of length 2 along x, node 1 fixed, node 2 free along the bar: its
% frequency is sqrt(EA / (L m)).
xy = [0 0; 2 0];  km = [1 2];  kr = [1 1; 0 1];
cases = {
  % name                       EA        m         springs sc on node 2
  'mass 1e-300',               8,        1e-300,   [0 0]
  'stiffness 1e307',           1e307,    1,        [0 0]
  'mass 1e300',                8,        1e300,    [0 0]
  'both tiny',                 1e-300,   1e-300,   [0 0]
  'both huge',                 1e300,    1e300,    [0 0]
  'stiffness subnormal',       1e-310,   1,        [0 0]
  'subnormal spring only',     0,        1,        [1e-310 0]
  'huge spring on a bar',      8,        1,        [1e300 0]
};
for i = 1:rows(cases)
  [name, EA, m, spring] = cases{i, :};
  k = EA / 2 + spring(1);
  check(name, {xy, km, EA, kr, [0 0; m 0], [0 0; spring]}, sqrt(k / m));
end
printf('extreme scaling: %d bars at the limits of double, both solvers\n', rows(cases));
