% torvak_modal and torvak_direction:
% - a two-storey shear frame against its 2 x 2 eigenproblem solved by hand:
%   frequencies, periods, mass-normalised modes, participation factors,
%   effective masses and fractions of a total mass that includes a mass at
%   the support, and the printed table;
% - the uniform cantilever's effective-mass fractions against beam theory;
% - the effective masses of all modes sum to the total mass minus the mass
%   that moves with the supports (lumped and consistent mass);
% - the mass-normalised modes are those of torvak_s's normalise = 'mass',
%   for any scaling, sign and order of the given modes;
% - the influence vector of every element family: its rows, a rigid motion
%   of the assembled K, and the directions a family does not have;
% - input errors.
1;

function check(ok, varargin)
  if ! ok
    error(varargin{:});
  end
end

function check_close(name, got, want, tol)
  % relative to the largest entry of want (absolute where want is zero)
  err = max(abs(got(:) - want(:))) / max([abs(want(:)); realmin]);
  check(isequal(size(got), size(want)) && err <= tol, '%s: %s, expected %s (error %g)', ...
        name, mat2str(got, 12), mat2str(want, 12), err);
end

function x = with(x, i, v)
  x(i) = v;
end

opts = struct('report', false, 'solver', 'lanczos');

% ---- two-storey shear frame ------------------------------------------
% Two bars of unit length along x (EA = storey stiffness) from the ground
% node 1 to the storeys 2 and 3; only ux of nodes 2 and 3 is free, so
% K = [k1+k2 -k2; -k2 k2] and M = diag(m1, m2) exactly. The ground node
% carries a mass m0 that moves with the support.
k1 = 300;  k2 = 200;  m1 = 2;  m2 = 1.5;  m0 = 0.7;
[nconv, omega, modes, info] = torvak_s(2, [0 0; 1 0; 2 0], [1 2; 2 3], [k1; k2], ...
                                       [1 1; 0 1; 0 1], [m0 0; m1 0; m2 0], opts);
r = torvak_direction('x', 3, 2, 2);
s = torvak_modal(omega, modes, info.M, r);
% det(K - lambda*M) = m1*m2*lambda^2 - (m1*k2 + m2*(k1 + k2))*lambda + k1*k2
a = m1 * m2;  b = m1 * k2 + m2 * (k1 + k2);  c = k1 * k2;
lambda = (b + [-1 1] * sqrt(b^2 - 4 * a * c)) / (2 * a);
% first row of (K - lambda*M)*phi = 0: phi = [k2; k1 + k2 - lambda*m1]
phi = [k2 k2; k1 + k2 - lambda * m1];
Mi = m1 * phi(1, :).^2 + m2 * phi(2, :).^2;     % modal masses
Li = m1 * phi(1, :) + m2 * phi(2, :);           % phi' * M * r
sgn = sign(modes(3, :) .* phi(1, :));           % the sign torvak_s chose
hand.omega = sqrt(lambda);
hand.f = sqrt(lambda) / (2 * pi);
hand.T = 2 * pi ./ sqrt(lambda);
hand.modes = zeros(6, 2);  hand.modes([3 5], :) = phi .* sgn ./ sqrt(Mi);
hand.modal_mass = Mi ./ sum(phi.^2);            % of the unit-length modes
hand.total_mass = m0 + m1 + m2;
hand.gamma = sgn .* Li ./ Mi .* sqrt(sum(phi.^2));
hand.gamma_mass = sgn .* Li ./ sqrt(Mi);
hand.m_eff = Li.^2 ./ Mi;
hand.fraction = hand.m_eff / (m0 + m1 + m2);
hand.cumulative = [hand.fraction(1), sum(hand.fraction)];
check(nconv == 2 && isequal(fieldnames(s), fieldnames(hand)), ...
      'shear frame: nconv %d, fields %s', nconv, strjoin(fieldnames(s)', ' '));
for name = fieldnames(hand)'
  check_close(['shear frame ' name{1}], s.(name{1}), hand.(name{1}), 1e-10);
end
% both modes together carry the free storey masses, not m0
check_close('shear frame sum of m_eff', sum(s.m_eff), m1 + m2, 1e-12);

% The printed table holds the hand values: a row per mode, then the total.
out = evalc('torvak_modal(omega, modes, info.M, r)');
lines = strsplit(strtrim(out), "\n");
check(numel(lines) == 4 && ! isempty(strfind(lines{1}, 'Gamma')), 'table: %s', out);
for i = 1:2
  row = sscanf(lines{i + 1}, '%f')';
  want = [i, hand.omega(i), hand.f(i), hand.T(i), hand.gamma_mass(i), hand.m_eff(i)];
  check(numel(row) == 8 && row(1) == i ...
        && all(abs(row(2:6) - want(2:6)) <= 1e-5 * abs(want(2:6))) ...
        && all(abs(row(7:8) - 100 * [hand.fraction(i), hand.cumulative(i)]) <= 0.005), ...
        'table row %d: %s', i, lines{i + 1});
end
total = sscanf(lines{4}, 'total mass r''*M*r = %f');
check(abs(total - hand.total_mass) <= 1e-5 * hand.total_mass, 'table total: %s', lines{4});
% without r: the frequency columns only; an output suppresses the table
out = evalc('torvak_modal(omega, modes, info.M)');
lines = strsplit(strtrim(out), "\n");
row = sscanf(lines{3}, '%f')';
check(numel(lines) == 3 && numel(row) == 4 && all(abs(row - [2, hand.omega(2), hand.f(2), ...
      hand.T(2)]) <= 1e-5 * [1, hand.omega(2), hand.f(2), hand.T(2)]), 'table without r: %s', out);
check(isempty(evalc('s3 = torvak_modal(omega, modes, info.M);')) && isempty(s3.m_eff) ...
      && isempty(s3.total_mass) && isequal(s3.modes, s.modes), 'output without r');
% a failed analysis (nconv = 0) still gives the total mass and the table
warning('off', 'torvak_s:noModes');
[nconv, omega0, modes0, info0] = torvak_s(1, [0 0; 1 0], [1 2], 1, [1 1; 0 0], [0 0; 1 1], opts);
s0 = torvak_modal(omega0, modes0, info0.M, torvak_direction('y', 2, 2, 2));
out = evalc('torvak_modal(omega0, modes0, info0.M, torvak_direction(''y'', 2, 2, 2))');
check(nconv == 0 && isequal(size(s0.modes), [4 0]) && isequal(size(s0.cumulative), [1 0]) ...
      && s0.total_mass == 1 && numel(strsplit(strtrim(out), "\n")) == 2, 'no modes: %s', out);

% ---- uniform cantilever: effective-mass fractions -------------------
% For the clamped-free beam, mode i has m_eff / (mu*L) = 4*sigma^2/(beta*L)^2,
% sigma = (sinh - sin)/(cosh + cos) at beta*L, the roots of cos*cosh = -1:
% 0.6131, 0.1883, 0.0647 of the total mass.
L = 2;  EI = 3;  mu = 1.5;  ne = 60;
xy = linspace(0, L, ne + 1)';  km = [(1:ne)', (2:ne + 1)'];
kr = zeros(ne + 1, 2);  kr(1, :) = 1;
[nconv, omega, modes, info] = torvak_s(3, xy, km, repmat([EI mu], ne, 1), kr, opts);
s = torvak_modal(omega, modes, info.M, torvak_direction('y', ne + 1, 2, 1));
bL = arrayfun(@(x0) fzero(@(x) cos(x) * cosh(x) + 1, x0), [1.9 4.7 7.9]);
sigma = (sinh(bL) - sin(bL)) ./ (cosh(bL) + cos(bL));
theory = 4 * sigma.^2 ./ bL.^2;
check(max(abs(theory - [0.6131 0.1883 0.0647])) < 5e-5, 'beam theory: %s', mat2str(theory, 5));
check_close('cantilever total mass', s.total_mass, mu * L, 1e-12);
% the cubic elements converge fast: 60 of them agree to about 1e-10
check(max(abs(s.fraction - theory)) < 1e-8, 'cantilever: fractions %s, theory %s', ...
      mat2str(s.fraction, 10), mat2str(theory, 10));

% ---- all modes: sum of effective masses -----------------------------
% Over a complete M-orthonormal set of modes, zero at the supports s,
% sum(m_eff) = r'*M*r - r_s'*(M_ss - M_sf*inv(M_ff)*M_fs)*r_s; for lumped
% masses the subtracted part is the mass at the supported DOFs.
models = reference_models();
truss = models{1};  frame = models{2};
assert(strcmp(truss.name, 'plane truss (10)') && strcmp(frame.name, 'portal frame (10020)'));
truss.args{6}(truss.kr == 1) = 0;                % no mass at the supports
for m = {truss, frame}
  m = m{1};
  [nnode, ndof] = size(m.kr);
  free = reshape(m.kr', [], 1) != 1;
  args = m.args;  args{1} = nnz(free);
  [nconv, omega, modes, info] = torvak_s(args{:}, opts);
  Mff = info.M(free, free);  Mfs = info.M(free, ! free);  Mss = info.M(! free, ! free);
  for d = 'xy'
    r = torvak_direction(d, nnode, ndof, columns(m.args{2}));
    s = torvak_modal(omega, modes, info.M, r);
    rs = r(! free);
    held = rs' * (Mss - Mfs' * (Mff \ Mfs)) * rs;
    check(nconv == nnz(free) ...
          && abs(sum(s.m_eff) - (s.total_mass - held)) <= 1e-12 * s.total_mass ...
          && abs(s.cumulative(end) - sum(s.fraction)) <= 1e-15, ...
          '%s, %s: sum of m_eff %.15g, total %.15g, held by the supports %.15g', ...
          m.name, d, sum(s.m_eff), s.total_mass, held);
    if strcmp(m.name, truss.name)
      % lumped masses only at free DOFs: all of the mass is carried
      check(held == 0 && abs(s.cumulative(end) - 1) <= 1e-12, '%s, %s: %.15g', m.name, d, ...
            s.cumulative(end));
    end
  end
end

% ---- mass-normalised modes, any scaling, sign and order -------------
m = frame;  m.args{1} = 4;
[~, omega, modes, info] = torvak_s(m.args{:}, struct('report', false));
[~, ~, modes_mass] = torvak_s(m.args{:}, struct('report', false, 'normalise', 'mass'));
r = torvak_direction('x', rows(m.kr), 3, 2);
s = torvak_modal(omega, modes, info.M, r);
check_close('phi''*M*phi', s.modes' * info.M * s.modes, eye(4), 1e-12);
check_close('normalise mass', s.modes, modes_mass, 1e-12);
% name, given modes, their column order, the factors on gamma, on the
% modes and gamma_mass (the sign), on modal_mass; m_eff does not change
p = [3 1 4 2];
variants = {
  'x3',       3 * modes,   1:4, [1/3 1 9]
  'negated',  -modes,      1:4, [-1 -1 1]
  'permuted', modes(:, p), p,   [1 1 1]
};
for v = variants'
  [name, given, q, k] = v{:};
  t = torvak_modal(omega(q), given, info.M, r);
  check_close([name ' gamma'], t.gamma, k(1) * s.gamma(q), 1e-12);
  check_close([name ' modes'], t.modes, k(2) * s.modes(:, q), 1e-12);
  check_close([name ' gamma_mass'], t.gamma_mass, k(2) * s.gamma_mass(q), 1e-12);
  check_close([name ' modal_mass'], t.modal_mass, k(3) * s.modal_mass(q), 1e-12);
  check_close([name ' m_eff'], t.m_eff, s.m_eff(q), 1e-12);
  check_close([name ' fraction'], t.fraction, s.fraction(q), 1e-12);
  check(isequal(t.f, s.f(q)) && isequal(t.T, s.T(q)) ...
        && isequal(t.cumulative, cumsum(t.fraction)), '%s: f, T, cumulative', name);
end

% ---- torvak_direction -----------------------------------------------
% family (ncoor, ndof), direction, the rows that move for nnode = 3
rows_cases = {
  2, 2, 'x', [1 3 5]
  2, 2, 'Y', [2 4 6]
  3, 3, 'x', [1 4 7]
  3, 3, 'z', [3 6 9]
  1, 2, 'y', [1 3 5]
  2, 3, 'x', [1 4 7]
  2, 3, 'y', [2 5 8]
  3, 6, 'y', [2 8 14]
  3, 6, 'Z', [3 9 15]
};
for c = rows_cases'
  [ncoor, ndof, d, want] = c{:};
  r = torvak_direction(d, 3, ndof, ncoor);
  check(isequal(size(r), [3 * ndof 1]) && isequal(find(r)', want) && all(r(want) == 1), ...
        'direction %s, ncoor %d, ndof %d: rows %s', d, ncoor, ndof, mat2str(find(r)'));
end
check(isequal(torvak_direction('x', 0, 2, 2), zeros(0, 1)), 'no nodes');
% Each vector is a rigid motion of the model's own stiffness (K*r = 0, the
% springs to the ground taken off), in every direction of the family.
sm = small_models();
beam = struct('name', 'free beam (10015)', 'args', {sm.beam}, 'sc', []);
for m = [models([1 2 3 5 6 7 8]), {beam}]
  m = m{1};
  [~, ~, ~, info] = torvak_s(m.args{:}, struct('report', false));
  [nnode, ncoor] = size(m.args{2});
  ndof = columns(info.K) / nnode;
  K = info.K;
  if numel(m.args) == 7
    K -= diag(sparse(reshape(m.args{7}', [], 1)));
  end
  for d = {'y', 'xy', 'xyz'}{ncoor}
    r = torvak_direction(d, nnode, ndof, ncoor);
    check(norm(K * r, 1) <= 1e-12 * norm(K, 1), '%s, %s: |K*r| = %g', m.name, d, norm(K * r, 1));
  end
end

% ---- input errors ---------------------------------------------------
[~, omega, modes, info] = torvak_s(2, [0 0; 1 0; 2 0], [1 2; 2 3], [k1; k2], ...
                                   [1 1; 0 1; 0 1], [m0 0; m1 0; m2 0], opts);
M = info.M;  r = torvak_direction('x', 3, 2, 2);
uy2 = [0; 0; 0; 1; 0; 0];                        % a DOF without mass
modal_cases = {
  'nargin',     {omega, modes}
  'notNumeric', {'ab', modes, M, r}
  'notNumeric', {omega, 1i * modes, M, r}
  'notNumeric', {omega, modes, M > 0, r}
  'notNumeric', {omega, modes, M, {r}}
  'size',       {[omega; omega], modes, M, r}
  'size',       {omega, modes(:, 1), M, r}
  'size',       {omega(1), modes, M, r}
  'size',       {omega, modes, M(1:5, 1:5), r}
  'size',       {omega, modes, M(:, 1:5), r}
  'size',       {omega, modes, M, r(1:5)}
  'size',       {omega, modes, M, [r r]}
  'value',      {with(omega, 2, NaN), modes, M, r}
  'value',      {-omega, modes, M, r}
  'value',      {omega, with(modes, 4, Inf), M, r}
  'value',      {omega, modes, with(M, 3, NaN), r}
  'value',      {omega, modes, M, with(r, 1, Inf)}
  'modalMass',  {omega, [modes(:, 1), zeros(6, 1)], M, r}
  'modalMass',  {omega, [uy2, modes(:, 2)], M}
  'totalMass',  {omega, modes, M, zeros(6, 1)}
  'totalMass',  {omega, modes, M, torvak_direction('y', 3, 2, 2)}
};
for c = modal_cases'
  expect_error(['torvak_modal:' c{1}], @torvak_modal, c{2}{:});
end
direction_cases = {
  'nargin',        {'x', 3, 2}
  'dir',           {'w', 3, 2, 2}
  'dir',           {'xy', 3, 2, 2}
  'dir',           {1, 3, 2, 2}
  'size',          {'x', -1, 2, 2}
  'size',          {'x', 2.5, 2, 2}
  'size',          {'x', 3, NaN, 2}
  'size',          {'x', 3, 2, [2 2]}
  'noDirection',   {'z', 3, 2, 2}
  'noDirection',   {'z', 3, 3, 2}
  'noDirection',   {'x', 3, 2, 1}
  'noDirection',   {'z', 3, 2, 1}
  'noTranslation', {'x', 3, 1, 2}
  'family',        {'x', 3, 4, 2}
  'family',        {'x', 3, 3, 1}
  'family',        {'x', 3, 2, 3}
};
for c = direction_cases'
  expect_error(['torvak_direction:' c{1}], @torvak_direction, c{2}{:});
end
printf('modal: shear frame, cantilever fractions %s, sums, scalings, directions, errors\n', ...
       mat2str(theory, 4));
