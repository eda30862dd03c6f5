% Element masses from the options density and mass:
% - closed forms: one bar and a rod of 100 bars fixed at one end, pinned
%   beams (types 15, 17 on its foundation, a skew plane frame 20) against
%   Euler-Bernoulli, the torsion of a space frame (type 120) along the axes
%   and a skew line against the discrete and the continuous rod, and a skew
%   space cantilever's bending and torsion; consistent mass from above,
%   lumped from below;
% - both solvers give the same frequencies;
% - info.M: the mass of a rigid translation is the sum of density times
%   length or area over the elements, plus mk, for every element family and
%   both kinds; lumped M is diagonal for bars and the plane elements; the
%   beam's lumped rotary term; a scalar density, an nelem x 1 column and a
%   row of the same value give the same bits; density zero adds nothing; per
%   element densities follow their elements through renumbering;
% - refused values and combinations end the call with torvak_s:options and
%   their message;
% - convergence over meshes of eight-node quadrilaterals (a square wall on
%   rollers with a closed form, a cantilever wall) and of six-node triangles
%   (a fixed square membrane): consistent from above at order h^4, lumped
%   from below at order h^2; the tables are printed.
1;

function o = opts(varargin)
  % options without report, then name/value pairs
  o = struct('report', false, varargin{:});
end

function [xy, km] = line_mesh(n, L, d)
  % n line elements of total length L along the unit direction d (a row)
  xy = (0:n)' / n * L * d;
  km = [(1:n)' (2:n + 1)'];
end

function [xy, km] = quad8_mesh(nx, ny, B, H)
  % nx x ny eight-node quadrilaterals on [0, B] x [0, H], numbered column by
  % column from the bottom, node order of type 1416 (node 1 top right)
  dx = B / nx;  dy = H / ny;
  node = zeros(2 * ny + 1, 2 * nx + 1);
  xy = zeros(0, 2);
  for c = 1:2 * nx + 1
    for r = 1:2 * ny + 1
      if mod(c, 2) == 0 && mod(r, 2) == 0
        continue;                   % element centre
      end
      xy(end + 1, :) = [(c - 1) * dx / 2, (r - 1) * dy / 2];
      node(r, c) = rows(xy);
    end
  end
  km = zeros(nx * ny, 8);
  e = 0;
  for i = 1:nx
    for j = 1:ny
      c = 2 * i - 1;  r = 2 * j - 1;  e = e + 1;
      km(e, :) = [node(r + 2, c + 2), node(r, c + 2), node(r + 2, c), node(r, c), ...
                  node(r + 1, c + 2), node(r + 1, c), node(r + 2, c + 1), node(r, c + 1)];
    end
  end
end

function [xy, km] = tri6_mesh(n)
  % the unit square in n x n cells of two six-node triangles each, corners
  % counterclockwise, then the mid-sides of 1-2, 2-3, 3-1
  g = 2 * n + 1;
  [X, Y] = meshgrid((0:2 * n) / (2 * n));
  xy = [X(:) Y(:)];
  id = @(r, c) (c - 1) * g + r;               % grid row r (along y), column c
  km = zeros(2 * n * n, 6);
  e = 0;
  for i = 1:n
    for j = 1:n
      c = 2 * i - 1;  r = 2 * j - 1;
      km(e + 1, :) = [id(r, c) id(r, c + 2) id(r + 2, c + 2) id(r, c + 1) id(r + 1, c + 2) id(r + 1, c + 1)];
      km(e + 2, :) = [id(r, c) id(r + 2, c + 2) id(r + 2, c) id(r + 1, c + 1) id(r + 2, c + 1) id(r + 1, c)];
      e = e + 2;
    end
  end
end

function args = wall(n, support)
  % the unit square wall in n x n quadrilaterals, h = 0.1, E = 100, nu = 0.3,
  % on rollers along every edge or clamped at its base
  [xy, km] = quad8_mesh(n, n, 1, 1);
  kr = zeros(rows(xy), 2);
  if strcmp(support, 'rollers')
    kr(xy(:, 1) == 0 | xy(:, 1) == 1, 1) = 1;
    kr(xy(:, 2) == 0 | xy(:, 2) == 1, 2) = 1;
  else
    kr(xy(:, 2) == 0, :) = 1;
  end
  args = {xy, km, repmat([0.1 100 0.3], rows(km), 1), kr};
end
function args = membrane(n)
  % the unit square in n x n cells of six-node triangles, fixed on its edges
  [xy, km] = tri6_mesh(n);
  args = {xy, km, zeros(rows(km), 0), double(any(xy == 0 | xy == 1, 2))};
end
function w = frequencies(neig, args, o)
  [nconv, w] = torvak_s(neig, args{:}, o);
  if nconv != neig
    error('%d of %d eigenpairs', nconv, neig);
  end
end

function bits = same_bits(x, y)
  bits = strcmp(class(x), class(y)) && isequal(size(x), size(y)) ...
         && isequal(typecast(double(x(:)), 'uint64'), typecast(double(y(:)), 'uint64'));
end

kinds = {'consistent', 'lumped'};

% ---- one bar, fixed at node 1 ---------------------------------------------
% K = EA/L; M = mu L/3 (consistent) or mu L/2 (lumped) at the free end,
% plus a nodal mass m there: omega = sqrt(EA/(L (c mu L + m))).
EA = 3;  mu = 2;  L = 1.5;
% kind, end mass, share c of mu L
bar_cases = {
  'consistent', 0,   1 / 3
  'lumped',     0,   1 / 2
  'consistent', 0.7, 1 / 3
  'lumped',     0.7, 1 / 2
};
for i = 1:rows(bar_cases)
  [kind, m, share] = bar_cases{i, :};
  w = frequencies(1, {[0 0; L 0], [1 2], EA, [1 1; 0 1], [0 0; m 0]}, ...
                  opts('density', mu, 'mass', kind));
  expected = sqrt(EA / (L * (share * mu * L + m)));
  if abs(w - expected) > 1e-14 * expected
    error('one bar, %s, end mass %g: omega = %.17g, expected %.17g', kind, m, w, expected);
  end
end

% ---- rod of 100 bars, fixed at x = 0 --------------------------------------
% The chain has the eigenvalues (6/h^2) (1 - cos t)/(2 + cos t) EA/mu
% (consistent) and (2/h^2) (1 - cos t) EA/mu (lumped), t = (2k - 1) pi/(2n);
% the continuous rod omega_k = (2k - 1) (pi/2) sqrt(EA/mu)/L lies between.
n = 100;  L = 2.5;  EA = 7;  mu = 0.3;  h = L / n;
[xy, km] = line_mesh(n, L, [1 0]);
kr = [ones(n + 1, 1) ones(n + 1, 1)];  kr(2:end, 1) = 0;
t = (2 * (1:3) - 1) * pi / (2 * n);
chain = {sqrt(6 / h^2 * (1 - cos(t)) ./ (2 + cos(t)) * EA / mu), ...
         sqrt(2 / h^2 * (1 - cos(t)) * EA / mu)};
rod = (2 * (1:3) - 1) * pi / 2 * sqrt(EA / mu) / L;
for k = 1:2
  w = frequencies(3, {xy, km, EA * ones(n, 1), kr}, ...
                  opts('density', mu, 'mass', kinds{k}, 'tol', 1e-14));
  side = (3 - 2 * k) * (w - rod);              % > 0: consistent above, lumped below
  if any(abs(w - chain{k}) > 1e-12 * chain{k}) || any(side <= 0) || abs(w(1) - rod(1)) > 1e-4 * rod(1)
    error('rod, %s: omega %s, chain %s, rod %s', kinds{k}, mat2str(w, 12), ...
          mat2str(chain{k}, 12), mat2str(rod, 12));
  end
end

% ---- pinned beams against Euler-Bernoulli ---------------------------------
% omega_k^2 = (EI (k pi/L)^4 + kf)/mu with the foundation modulus kf of type
% 17; 40 elements. The plane frame (type 20) lies along a skew line with
% both ends pinned (ux, uy held).
EI = 2.5;  mu = 0.8;  L = 3;  n = 40;  kf = 40;
[x1, km] = line_mesh(n, L, 1);
pinned = zeros(n + 1, 2);  pinned([1 end], 1) = 1;
[x2, ~] = line_mesh(n, L, [0.6 0.8]);
held = zeros(n + 1, 3);  held([1 end], 1:2) = 1;
% name, arguments, foundation
beams = {
  'type 15',         {x1, km, repmat([EI 0 0], n, 1), pinned},         0
  'type 17',         {x1, km, repmat([EI 0 0 kf], n, 1), pinned},      kf
  'type 20, skew',   {x2, km, repmat([EI 1e4 * EI 0 0], n, 1), held},  0
};
for i = 1:rows(beams)
  [name, args, found] = beams{i, :};
  theory = sqrt((EI * ((1:3) * pi / L).^4 + found) / mu);
  for k = 1:2
    w = frequencies(3, args, opts('density', mu, 'mass', kinds{k}));
    rel = (w - theory) ./ theory;
    if (k == 1 && any(rel <= 0 | rel > 1e-5)) || (k == 2 && any(rel >= 0 | rel < -1e-3))
      error('%s, %s: relative deviations %s from Euler-Bernoulli', name, kinds{k}, mat2str(rel, 4));
    end
  end
end

% ---- space frame: torsion -------------------------------------------------
% A cantilever of 100 members (type 120, ep E, G, Iy, Iz, It, A) with every
% translation and the clamped end held: the rotations left are torsion and
% stiff bending ones. The polar inertia per length is mu (Iy + Iz)/A, so
% the torsion chain is the rod above with GIt for EA: its modes have the
% rotations along the member, along an axis or along a skew line, whose
% lumped rotational block is turned to global axes.
E = 2;  G = 0.8;  Iy = 0.3;  Iz = 0.5;  It = 0.6;  A = 1.2;  mu = 1.5;  L = 2;  n = 100;
ep = repmat([E G Iy Iz It A], n, 1);
J = mu * (Iy + Iz) / A;
h = L / n;
t = pi / (2 * n);
chain = {sqrt(6 / h^2 * (1 - cos(t)) / (2 + cos(t)) * G * It / J), ...
         sqrt(2 / h^2 * (1 - cos(t)) * G * It / J)};
rod = pi / (2 * L) * sqrt(G * It / J);
kr = ones(n + 1, 6);  kr(2:end, 4:6) = 0;
for d = {[1 0 0], [0 0 1], [1 2 2] / 3}
  [xy, km] = line_mesh(n, L, d{1});
  for k = 1:2
    [nconv, w, modes] = torvak_s(4, xy, km, ep, kr, ...
                                 opts('density', mu, 'mass', kinds{k}, 'tol', 1e-14));
    theta = reshape(modes(:, 1), 6, n + 1)'(:, 4:6);
    x = theta * d{1}';                          % rotation about the member's axis
    side = (3 - 2 * k) * (w(1) - rod);
    if nconv != 4 || norm(x) < (1 - 1e-10) * norm(theta(:)) ...
       || abs(w(1) - chain{k}) > 1e-12 * chain{k} || side <= 0 || abs(w(1) - rod) > 1e-4 * rod
      error('torsion along %s, %s: omega %s, chain %.15g, rod %.15g, axial share %g', ...
            mat2str(d{1}, 3), kinds{k}, mat2str(w, 12), chain{k}, rod, norm(x) / norm(theta(:)));
    end
  end
end

% A skew cantilever of 40 members free to move: its lowest modes are the
% bending about local y and z (beta^2 sqrt(EI/(mu L^4)), beta = 1.8751...,
% the root of cos(b) cosh(b) = -1), then torsion
% (its mode picked out by the share of the rotation about the member's
% axis; its chain of 40 converges at h^2, the bending at h^4).
L = 4;  n = 40;  d = [2 -1 2] / 3;
[xy, km] = line_mesh(n, L, d);
kr = zeros(n + 1, 6);  kr(1, :) = 1;
c = fzero(@(b) cos(b) * cosh(b) + 1, 1.875)^2 * sqrt(E / (mu * L^4));
theory = [c * sqrt(Iy), c * sqrt(Iz), pi / (2 * L) * sqrt(G * It / J)];
for k = 1:2
  [nconv, w, modes] = torvak_s(3, xy, km, repmat([E G Iy Iz It A], n, 1), kr, ...
                               opts('density', mu, 'mass', kinds{k}, 'tol', 1e-14));
  theta = reshape(modes(:, 3), 6, n + 1)'(:, 4:6);
  rel = (w - theory) ./ theory;
  if nconv != 3 || norm(theta * d') < (1 - 1e-8) * norm(theta(:)) ...
     || (k == 1 && any(rel <= 0 | rel > 1e-4)) || (k == 2 && any(rel >= 0 | rel < -1e-3))
    error('skew space cantilever, %s: omega %s, relative deviations %s', kinds{k}, ...
          mat2str(w, 10), mat2str(rel, 4));
  end
end

% ---- both solvers ---------------------------------------------------------
% Six modes of a plate of quadrilaterals with per-element densities (the
% inverse iteration with a tight tol); info.M is the same bits for both
% solvers.
[xy, km] = quad8_mesh(6, 3, 2, 1);
kr = zeros(rows(xy), 2);  kr(xy(:, 1) == 0, :) = 1;
ep = repmat([0.1 100 0.3], rows(km), 1);
rho = 0.5 + mod(1:rows(km), 3)' / 4;
for k = 1:2
  a = torvak_outputs(4, 6, xy, km, ep, kr, opts('density', rho, 'mass', kinds{k}, 'tol', 1e-12));
  b = torvak_outputs(4, 6, xy, km, ep, kr, opts('density', rho, 'mass', kinds{k}, ...
                                                'solver', 'lanczos'));
  if a.nconv != 6 || b.nconv != 6 || any(abs(a.omega - b.omega) > 1e-9 * a.omega) ...
     || ! same_bits(a.info.M, b.info.M)
    error('%s: inverse %s, lanczos %s', kinds{k}, mat2str(a.omega, 12), mat2str(b.omega, 12));
  end
end

% ---- info.M: mass of a rigid translation ----------------------------------
% Each model has per-element densities (the second half doubled) and nodal
% masses; r'*M*r for a unit translation r is sum(density .* size) + sum(mk)
% in that direction. Sizes: lengths, triangle areas, the quadrilaterals'
% areas (distorted, straight-sided).
rand('state', 7);
p2 = [0 0; 1.3 0.2; 0.4 1.1; 1.6 1.5; 0.2 2.1];
p3 = [0 0 0; 1 0.5 0.2; 1.5 1.2 -0.4; 2.5 1.0 0.3];
cst_km = [1 2 3; 2 4 3; 3 4 5];
tri = @(p, k) abs(det([p(k(2), :) - p(k(1), :); p(k(3), :) - p(k(1), :)])) / 2;
% the T6 corners are p2's; the mid-sides are extra nodes at the midpoints
t6_xy = [p2; (p2(1, :) + p2(2, :)) / 2; (p2(2, :) + p2(3, :)) / 2; (p2(3, :) + p2(1, :)) / 2; ...
         (p2(2, :) + p2(4, :)) / 2; (p2(4, :) + p2(3, :)) / 2];
t6_km = [1 2 3 6 7 8; 2 4 3 9 10 7];
% a 2 x 2 patch of quadrilaterals, its nodes shifted by a bilinear map
[q_xy, q_km] = quad8_mesh(2, 2, 2, 1);
q_xy = [q_xy(:, 1) + 0.3 * q_xy(:, 2), q_xy(:, 2) .* (1 + 0.2 * q_xy(:, 1))];
quad_area = @(p, k) polyarea(p(k([1 2 4 3]), 1), p(k([1 2 4 3]), 2));
seg = @(p, k) norm(p(k(2), :) - p(k(1), :));
[b1, b_km] = line_mesh(4, 2, 1);
[f2, f_km] = line_mesh(4, 2, [0.6 0.8]);
% name, xy, km, ep, ndof, size of element e, DOFs of the translations,
% lumped M diagonal
families = {
  'bar 10',      p2, [1 2; 2 4; 4 5; 1 3],  ones(4, 1),           2, seg,       [1 2],   true
  'bar 110',     p3, [1 2; 2 3; 3 4; 1 4],  ones(4, 1),           3, seg,       [1 2 3], true
  'beam 15',     b1, b_km, repmat([1 0 0], 4, 1),                 2, seg,       1,       false
  'beam 17',     b1, b_km, repmat([1 0 0 5], 4, 1),               2, seg,       1,       false
  'frame 20',    f2, f_km, repmat([1 10 0 0], 4, 1),              3, seg,       [1 2],   false
  'frame 120',   p3, [1 2; 2 3; 3 4; 4 1], repmat([2 .8 .3 .5 .6 1.2], 4, 1), 6, seg, [1 2 3], false
  'CST 1036',    p2, cst_km, repmat([0.1 100 0.3], 3, 1),         2, tri,       [1 2],   true
  'T6 2036',     t6_xy, t6_km, zeros(2, 0),                       1, tri,       1,       true
  'quad8 1416',  q_xy, q_km, repmat([0.1 100 0.3], 4, 1),         2, quad_area, [1 2],   true
};
for i = 1:rows(families)
  [name, xy, km, ep, ndof, sz, trans, diagonal] = families{i, :};
  nelem = rows(km);  nnode = rows(xy);
  rho = 0.7 * ones(nelem, 1);
  rho(ceil(nelem / 2) + 1:end) *= 2;
  sizes = arrayfun(@(e) sz(xy, km(e, :)), 1:nelem)';
  mk = zeros(nnode, ndof);
  mk(:, trans) = rand(nnode, numel(trans));
  for k = 1:2
    r = torvak_outputs(4, 1, xy, km, ep, zeros(nnode, ndof), mk, ...
                       opts('density', rho, 'mass', kinds{k}));
    M = r.info.M;
    for j = trans
      u = zeros(nnode, ndof);  u(:, j) = 1;
      u = reshape(u', [], 1);
      total = u' * M * u;
      expected = rho' * sizes + sum(mk(:, j));
      if abs(total - expected) > 1e-13 * expected
        error('%s, %s: mass %.17g in DOF %d, expected %.17g', name, kinds{k}, total, j, expected);
      end
    end
    if k == 2 && diagonal && ! isdiag(M)
      error('%s: lumped M is not diagonal', name);
    end
  end
end

% The lumped beam: mu L/2 on each deflection, mu L^3/78 on each rotation.
L = 1.5;  mu = 0.8;
r = torvak_outputs(4, 1, [0; L], [1 2], [1 0 0], [1 1; 0 0], opts('density', mu, 'mass', 'lumped'));
expected = [mu * L / 2, mu * L^3 / 78, mu * L / 2, mu * L^3 / 78];
if ! isdiag(r.info.M) || any(abs(full(diag(r.info.M))' - expected) > 1e-15 * expected)
  error('lumped beam: M %s, expected the diagonal %s', mat2str(full(r.info.M), 17), ...
        mat2str(expected, 17));
end

% ---- forms of the same density --------------------------------------------
% A scalar, an nelem x 1 column and a 1 x nelem row of one value give the
% same bits; density zero (or -0) with nodal masses, and mass without
% density, give the bits of the call with mk alone.
[xy, km] = quad8_mesh(4, 2, 2, 1);
nelem = rows(km);
kr = zeros(rows(xy), 2);  kr(xy(:, 1) == 0, :) = 1;
mk = 0.01 * ones(rows(xy), 2);
args = {4, xy, km, repmat([0.1 100 0.3], nelem, 1), kr, mk};
for k = 1:2
  one = torvak_outputs(4, args{:}, opts('density', 0.7, 'mass', kinds{k}));
  for form = {0.7 * ones(nelem, 1), 0.7 * ones(1, nelem)}
    r = torvak_outputs(4, args{:}, opts('density', form{1}, 'mass', kinds{k}));
    for f = {'omega', 'modes'}
      if ! same_bits(one.(f{1}), r.(f{1}))
        error('%s, density of size %s: %s differs from the scalar''s', kinds{k}, ...
              mat2str(size(form{1})), f{1});
      end
    end
    if ! same_bits(one.info.M, r.info.M)
      error('%s, density of size %s: info.M differs from the scalar''s', kinds{k}, ...
            mat2str(size(form{1})));
    end
  end
end
plain = torvak_outputs(3, args{:}, opts());
for zero = {0, -0, zeros(nelem, 1)}
  r = torvak_outputs(3, args{:}, opts('density', zero{1}));
  if ! same_bits(plain.omega, r.omega) || ! same_bits(plain.modes, r.modes)
    error('density %s: not the bits of the call with mk alone', mat2str(zero{1}));
  end
end
% mass without density has nothing to act on: the bits of the plain call.
for k = 1:2
  r = torvak_outputs(3, args{:}, opts('mass', kinds{k}));
  if ! same_bits(plain.omega, r.omega) || ! same_bits(plain.modes, r.modes)
    error('mass %s without density: not the bits of the call with mk alone', kinds{k});
  end
end

% Per-element densities stay with their elements when the nodes are
% renumbered: a strip numbered along its length, whose band renumbering
% narrows.
[xy, km] = quad8_mesh(8, 1, 4, 0.5);
order = sortrows([xy (1:rows(xy))'], [2 1])(:, 3);   % along the length, row by row
new = zeros(rows(xy), 1);  new(order) = 1:rows(xy);
xy = xy(order, :);  km = new(km);
kr = zeros(rows(xy), 2);  kr(xy(:, 1) == 0, :) = 1;
rho = 1 + (1:rows(km))';
args = {5, xy, km, repmat([0.1 100 0.3], rows(km), 1), kr};
for k = 1:2
  a = torvak_outputs(4, args{:}, opts('density', rho, 'mass', kinds{k}, 'tol', 1e-14));
  b = torvak_outputs(4, args{:}, opts('density', rho, 'mass', kinds{k}, 'tol', 1e-14, ...
                                      'renumber', true));
  if b.info.hbw >= b.info.hbw_given || any(abs(a.omega - b.omega) > 1e-11 * a.omega) ...
     || norm(a.info.M - b.info.M, 1) > 1e-15 * norm(a.info.M, 1)
    error('renumbered, %s: hbw %d of %d, omega %s against %s', kinds{k}, b.info.hbw, ...
          b.info.hbw_given, mat2str(b.omega, 15), mat2str(a.omega, 15));
  end
end

% ---- refused values -------------------------------------------------------
bar2 = {1, [0 0; 1 0; 2 0], [1 2; 2 3], [1; 1], [1 1; 0 1; 0 1]};
beam10015 = {1, [0; 1; 2], [1 2; 2 3], [1 1; 1 1], [1 1; 0 0; 0 0]};
frame10020 = {1, [0 0; 1 0; 2 0], [1 2; 2 3], ones(2, 3), [1 1 1; 0 0 0; 0 0 0]};
bad = 'Werte der Option density von torvak_s muessen endlich und nicht negativ sein.';
invalid = 'Option density von torvak_s hat einen ungueltigen Wert.';
length2 = 'Option density von torvak_s muss ein Wert oder ein Vektor mit nelem = 2 Werten sein.';
own = 'Option density von torvak_s gilt nicht fuer den Elementtyp %d: seine Parameter ep enthalten die Masse bereits.';
% name, model, options, message
refused = {
  'negative',                  bar2,       opts('density', -1),                 bad
  'one negative element',      bar2,       opts('density', [1 -1e-300]),        bad
  'NaN',                       bar2,       opts('density', [1; NaN]),           bad
  'Inf',                       bar2,       opts('density', Inf),                bad
  '-Inf',                      bar2,       opts('density', -Inf),               bad
  'one value too many',        bar2,       opts('density', [1 1 1]),            length2
  'one value too few',         [bar2(1:2), {[1 2; 2 3; 1 3], [1; 1; 1]}, bar2(5)], ...
                                           opts('density', [1 1]), ...
                               strrep(length2, '= 2', '= 3')
  'a 2 x 2 matrix',            bar2,       opts('density', ones(2, 2)),         invalid
  'text',                      bar2,       opts('density', 'steel'),            invalid
  'cell',                      bar2,       setfield(opts(), 'density', {1}),    invalid
  'complex',                   bar2,       opts('density', 1 + 1i),             invalid
  'type 10015',                beam10015,  opts('density', 1),                  sprintf(own, 10015)
  'type 10020',                frame10020, opts('density', [1 2], 'mass', 'lumped'), sprintf(own, 10020)
  'mass of another name',      bar2,       opts('density', 1, 'mass', 'diagonal'), ...
                               'Option mass von torvak_s hat einen ungueltigen Wert.'
};
for i = 1:rows(refused)
  [name, model, o, text] = refused{i, :};
  expect_options_error(name, [model, {o}], text);
end

% ---- convergence ----------------------------------------------------------
% Square wall of side 1 on rollers (normal displacement held on every edge),
% plane stress: u = (sin(pi x) cos(pi y), -cos(pi x) sin(pi y)) is exact,
% omega^2 = 2 pi^2 G h/(rho h). Cantilever wall of side 1 clamped at its
% base: no closed form (its clamped corners are singular); the consistent
% values bound it from above. Fixed unit square membrane of six-node
% triangles: -Laplace(u) = lambda c u, lambda = 2 pi^2/c.
E = 100;  nu = 0.3;  th = 0.1;  rh = 0.7;  c = 1.3;
% name, meshes, model of mesh n, reference omega (NaN: none)
studies = {
  'square wall on rollers, quad8 1416',  [2 4 8 16], @(n) wall(n, 'rollers'), ...
                                          sqrt(2 * pi^2 * E / (2 * (1 + nu)) * th / rh)
  'cantilever wall, quad8 1416',         [2 4 8 16], @(n) wall(n, 'clamped'),  NaN
  'fixed square membrane, T6 2036',      [2 4 8 16], @(n) membrane(n),        pi * sqrt(2 / c)
};
density_of = [rh rh c];
for s = 1:rows(studies)
  [name, meshes, model, reference] = studies{s, :};
  w = zeros(numel(meshes), 2);
  for i = 1:numel(meshes)
    for k = 1:2
      w(i, k) = frequencies(1, model(meshes(i)), opts('density', density_of(s), 'mass', kinds{k}));
    end
  end
  printf('\n%s, lowest omega\n   mesh       consistent           lumped        reference\n', name);
  shown = sprintf('%16.10f', reference);
  if isnan(reference)
    shown = sprintf('%16s', '(none)');
  end
  for i = 1:numel(meshes)
    printf('%3d x %-3d %16.10f %16.10f %s\n', meshes(i), meshes(i), w(i, 1), w(i, 2), shown);
  end
  bound = reference;
  if isnan(reference)
    bound = w(end, 1);
  end
  % consistent falls, lumped rises, each on its side of the limit
  if any(diff(w(:, 1)) >= 0) || any(diff(w(:, 2)) <= 0) || any(w(:, 2) >= bound) ...
     || any(w(1:end - isnan(reference), 1) <= bound)
    error('%s: not monotone on the sides of %.12g:\n%s', name, bound, mat2str(w, 12));
  end
  if isnan(reference)
    if w(end, 1) - w(end, 2) > 1e-3 * w(end, 1)
      error('%s: consistent and lumped %s apart on the finest mesh', name, mat2str(w(end, :), 12));
    end
  else
    % squared frequencies converge at h^4 (consistent) and h^2 (lumped)
    err = abs(w.^2 - reference^2);
    ratio = err(end - 1, :) ./ err(end, :);
    rel = err(end, :) / reference^2;
    if rel(1) > 2e-5 || rel(2) > 2e-3 || ratio(1) < 14 || ratio(2) < 3.6
      error('%s: relative errors of lambda %s on the finest mesh, last ratios %s', name, ...
            mat2str(rel, 3), mat2str(ratio, 3));
    end
  end
end
printf('\ndensity: closed forms, both solvers, info.M of %d families, %d refusals, %d studies\n', ...
       rows(families), rows(refused), rows(studies));
