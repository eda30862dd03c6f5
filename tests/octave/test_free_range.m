% Free-free structures (option free) and frequency windows (option range),
% end to end, on band and sparse storage:
% - a free-free uniform beam: two rigid modes spanning w = a + b*x, then the
%   bending roots of beam theory; info.rigid and info.shift;
% - a free plane frame (three rigid modes) and a free space frame (six)
%   against dense eig of info.K and info.M;
% - windows on a cantilever and a plate: exactly the modes inside, the
%   Sturm counts at both ends, a window holding more than neig (the lowest
%   neig and the warning rangeCapped), window ends just beside a double
%   eigenvalue of a square plate, a window from 0 on a free structure;
% - the free-free beams of test_true_pairs without their soft springs;
% - a singular K without the options is refused as before, and the warning
%   points to free; the options' errors;
% - torvak_eigs with free and range.
1;

function r = call(neig, args, varargin)
  % torvak_s(neig, args{:}, options) without report, the options as
  % name/value pairs, with the last warning raised and its identifier
  lastwarn('');
  o = struct('report', false, varargin{:});
  r = torvak_outputs(4, neig, args{:}, o);
  [r.warning, r.id] = lastwarn();
end

function lam = dense_eig(r, kr)
  % all eigenvalues, ascending, of info.K, info.M without the supported
  % DOFs (M positive definite there). Dense eig of L\K/L' (M = LL') rounds
  % them by n*eps of the largest; solved again at the positive shift s of
  % the lowest non-zero one, as 1/(lambda + s) of R'\M/R (K + sM = R'R),
  % they round by n*eps of (lambda + s)^2/s, accurate for the low ones and
  % for the rigid modes alike.
  free = reshape(kr', [], 1) != 1;
  K = full(r.info.K(free, free));  M = full(r.info.M(free, free));
  L = chol(M, 'lower');  C = (L \ K) / L';
  rough = sort(eig((C + C') / 2));
  s = rough(find(rough > 1e-9 * rough(end), 1));
  R = chol(K + s * M);  C = (R' \ M) / R;
  lam = sort(1 ./ eig((C + C') / 2) - s);
end

function [xy, km, ep] = uniform_beam(ne, L, EI, mu)
  % ne beam elements with consistent mass (type 10015) on [0, L]
  xy = linspace(0, L, ne + 1)';  km = [(1:ne)' (2:ne + 1)'];  ep = repmat([EI mu], ne, 1);
end

function [xy, km, ep, kr] = frame_model(storeys, bays)
  % a plane frame (type 10020) of storeys x bays, 3 m high and 5 m wide,
  % every member alike, clamped at the ground, numbered floor by floor
  per = bays + 1;
  [c, f] = ndgrid(0:bays, 0:storeys);
  xy = [c(:) * 5, f(:) * 3];
  node = @(col, fl) fl * per + col + 1;
  km = zeros(0, 2);
  for fl = 0:storeys - 1
    km = [km; node(0:bays, fl)', node(0:bays, fl + 1)'; node(0:bays - 1, fl + 1)', node(1:bays, fl + 1)'];
  end
  ep = repmat([4e7 4e9 400], rows(km), 1);
  kr = zeros(rows(xy), 3);  kr(1:per, :) = 1;
end

function expect_free(name, r, nrigid, lam)
  % nrigid modes near 0 first (omega >= 0, far below the first elastic one),
  % counted in info.rigid, K x near 0 for them; the elastic frequencies of
  % the dense eigenvalues lam to 1e-8
  k = numel(r.omega);
  if r.nconv != k || ! strcmp(r.info.status, 'converged') || ! isequal(r.info.rigid, nrigid) ...
     || ! isempty(r.id)
    error('%s: %d pairs, status %s, rigid %s, warning %s', name, r.nconv, r.info.status, ...
          mat2str(r.info.rigid), r.id);
  end
  w = r.omega;  ref = sqrt(lam(nrigid + 1:k))';
  if any(w(1:nrigid) < 0) || any(w(1:nrigid) > 1e-5 * ref(1))
    error('%s: rigid frequencies %s beside %g', name, mat2str(w(1:nrigid), 4), ref(1));
  end
  if any(abs(w(nrigid + 1:k) - ref) > 1e-8 * ref)
    error('%s: omega %s, dense eig gives %s', name, mat2str(w(nrigid + 1:k), 12), ...
          mat2str(ref, 12));
  end
  K = r.info.K;  X = r.modes(:, 1:nrigid);
  if norm(K * X, 1) > 1e-8 * norm(K, 1) * norm(X, 1)
    error('%s: K times the rigid modes is %g of norm(K)', name, norm(K * X, 1) / norm(K, 1));
  end
  if any(r.info.shift >= 0) || isempty(r.info.shift)
    error('%s: shifts %s, a negative one expected', name, mat2str(r.info.shift));
  end
end

function expect_window(name, r, lam, plain, wlo, whi, neig)
  % the pairs with wlo <= omega <= whi (the lowest neig of them) as the
  % dense eigenvalues lam count them, their frequencies those of the plain
  % call's omega (plain) to 1e-10 (the dense ones round by the condition
  % of K, up to 1e-9 for a slender beam); info.sturm the counts below
  % wlo^2 and whi^2, the warning rangeCapped exactly when the window holds
  % more than neig
  ref = sqrt(max(lam(:)', 0));
  index = find(ref >= wlo & ref <= whi);
  inside = ref(index);
  want = plain(index(1:min(neig, end)));
  capped = numel(inside) > neig;
  if r.nconv != numel(want) || numel(r.omega) != numel(want) ...
     || any(abs(r.omega(:)' - want) > 1e-10 * want)
    error('%s: omega %s, inside [%g %g] dense eig gives %s', name, mat2str(r.omega, 12), ...
          wlo, whi, mat2str(want, 12));
  end
  % without an upper end the second count stops above the pairs found
  counts = [nnz(lam < wlo ^ 2), nnz(lam < whi ^ 2)];
  if isinf(whi)
    counted = numel(r.info.sturm) == 2 && r.info.sturm(1) == counts(1) ...
              && r.info.sturm(2) >= counts(1) + numel(want) && r.info.sturm(2) <= counts(2);
  else
    counted = isequal(r.info.sturm(:)', counts);
  end
  if ! strcmp(r.info.status, 'converged') || ! counted
    error('%s: status %s, sturm %s, dense eig counts %s', name, r.info.status, ...
          mat2str(r.info.sturm), mat2str(counts));
  end
  if capped != strcmp(r.id, 'torvak_s:rangeCapped') || (! capped && ! isempty(r.id))
    error('%s: %d modes inside, neig %d, warning %s "%s"', name, numel(inside), neig, r.id, ...
          r.warning);
  end
  if isempty(r.info.shift) || any(! isfinite(r.info.shift))
    error('%s: shifts %s', name, mat2str(r.info.shift));
  end
end

storages = {'band', 'sparse'};

% ---- the free-free beam against beam theory -------------------------------
% omega = (beta L)^2 sqrt(EI/mu) / L^2 with cos(beta L) cosh(beta L) = 1;
% 80 cubic elements leave below 1e-7 of the third root.
EI = 2.1e5;  mu = 7.85;  L = 3;  ne = 80;
[xy, km, ep] = uniform_beam(ne, L, EI, mu);
z = zeros(ne + 1, 2);
betaL = [4.730040745 7.853204624 10.995607838];
theory = betaL .^ 2 * sqrt(EI / mu) / L ^ 2;
for s = storages
  r = call(5, {xy, km, ep, z, z}, 'free', true, 'storage', s{1});
  name = sprintf('free-free beam, %s', s{1});
  expect_free(name, r, 2, dense_eig(r, z));
  if any(abs(r.omega(3:5) - theory) > 1e-6 * theory) || ! strcmp(r.info.storage, s{1})
    error('%s: omega %s, beam theory %s', name, mat2str(r.omega(3:5), 10), mat2str(theory, 10));
  end
  % the rigid modes: deflections a + b*x, rotations b, both directions there
  A = [ones(ne + 1, 1), xy];
  w = r.modes(1:2:end, 1:2);  t = r.modes(2:2:end, 1:2);
  c = A \ w;
  if norm(A * c - w) > 1e-8 * norm(w) || norm(t - ones(ne + 1, 1) * c(2, :)) > 1e-8 * norm(w) ...
     || rcond(c) < 1e-6
    error('%s: rigid modes are not spanned by 1 and x (coefficients %s)', name, mat2str(c, 4));
  end
end
beam = {xy, km, ep, z, z};

% ---- free frames against dense eig ----------------------------------------
% A plane portal with its own mass and lumped masses (three rigid modes),
% the space frame of reference_models without its supports and springs
% (six).
xy = [0 0; 0 1.5; 0 3; 1.3 3; 2.7 3; 4 3; 4 1.4; 4 0];
km = [1 2; 2 3; 3 4; 4 5; 5 6; 6 7; 7 8];
ep = [2 800 1.0; 2 800 1.0; 5 1000 1.5; 5 1000 1.5; 5 1000 1.5; 3 900 1.2; 3 900 1.2];
mk = zeros(8, 3);  mk(4, 1:2) = 0.5;  mk(:, 3) = 0.01;
plane = {xy, km, ep, zeros(8, 3), mk};
xy = [0 0 0; 0 0 1.5; 1.2 0 1.5; 1.2 0.9 1.5; 1.2 0.9 0.3; 2.0 1.6 0.0];
km = [1 2; 2 3; 3 4; 4 5; 5 6];
ep = [100 40 0.02 0.03 0.04 1.0; 110 42 0.025 0.02 0.03 1.1; 100 40 0.02 0.03 0.04 1.0
      90 35 0.03 0.02 0.035 0.9; 120 45 0.02 0.025 0.04 1.2];
mk = repmat([1.0 1.1 0.9 0.010 0.012 0.014], 6, 1) .* (1 + 0.1 * (0:5)');
space = {xy, km, ep, zeros(6, 6), mk};
frames = {'free plane frame', plane, 3, 8; 'free space frame', space, 6, 12};
for c = 1:rows(frames)
  for s = storages
    r = call(frames{c, 4}, frames{c, 2}, 'free', true, 'storage', s{1});
    expect_free(sprintf('%s, %s', frames{c, 1}, s{1}), r, frames{c, 3}, ...
                dense_eig(r, frames{c, 2}{4}));
  end
end

% ---- windows --------------------------------------------------------------
% A cantilever of 60 beams and a plate of 12 x 4 eight-node elements
% clamped at x = 0: windows inside the spectrum, one holding more than
% neig, one from 0, one above the whole spectrum's lowest part.
[xy, km, ep] = uniform_beam(60, 3, EI, mu);
kr = zeros(61, 2);  kr(1, :) = 1;
cantilever = {xy, km, ep, kr, zeros(61, 2)};
[xy, km, w] = quad8_grid(12, 4, 3, 1);
kr = zeros(rows(xy), 2);  kr(xy(:, 1) == 0, :) = 1;
plate = {xy, km, repmat([0.1 1000 0.3], rows(km), 1), kr, [w w]};
models = {'cantilever', cantilever; 'plate', plate};
for c = 1:rows(models)
  args = models{c, 2};
  r = call(30, args, 'solver', 'lanczos');
  lam = dense_eig(r, args{4});
  f = sqrt(lam');
  % between eigenvalues: [between 2 and 3, between 9 and 10], neig 10;
  % the same with neig 4 (capped); from 0 to between 5 and 6; from
  % between 20 and 21 to Inf with neig 6 (capped)
  mid = @(i) sqrt(f(i) * f(i + 1));
  windows = {[mid(2) mid(9)], 10; [mid(2) mid(9)], 4; [0 mid(5)], 8; [mid(20) Inf], 6; ...
             [mid(3) mid(4)], 5};
  for s = storages
    % the plain call on the same storage rounds as the windows' factors do
    r = call(30, args, 'solver', 'lanczos', 'storage', s{1});
    plain = r.omega;
    for i = 1:rows(windows)
      range = windows{i, 1};  neig = windows{i, 2};
      r = call(neig, args, 'range', range, 'storage', s{1});
      expect_window(sprintf('%s, %s, range %s, neig %d', models{c, 1}, s{1}, ...
                            mat2str(range, 6), neig), r, lam, plain, range(1), range(2), neig);
    end
  end
end

% The square plate clamped all round (4 x 4) has eigenvalues in pairs (1,
% 2), (5, 6), (9, 10): window ends 1e-8 below and above a pair, and a
% window ending just below its partner's end (a near-double pair 11).
[xy, km, w] = quad8_grid(4, 4, 1, 1);
edge = xy(:, 1) == 0 | xy(:, 2) == 0 | abs(xy(:, 1) - 1) < 1e-12 | abs(xy(:, 2) - 1) < 1e-12;
kr = zeros(rows(xy), 2);  kr(edge, :) = 1;
square = {xy, km, repmat([0.1 1000 0.3], rows(km), 1), kr, [w w]};
r = call(16, square, 'solver', 'lanczos');
lam = dense_eig(r, kr);
f = sqrt(lam');
if any(abs(lam([2 6]) ./ lam([1 5]) - 1) > 1e-12)
  error('square plate: eigenvalues %s are not paired', mat2str(lam(1:8)', 10));
end
d = 1e-8;
windows = [f(1) * (1 - d), f(5) * (1 - d); f(1) * (1 + d), f(5) * (1 + d)
           f(2) * (1 - d), f(6) * (1 + d); f(1) * (1 + d), f(6) * (1 - d)
           f(3) * (1 - d), f(10) * (1 + d); f(5) * (1 - d), f(9) * (1 - d)];
for s = storages
  r = call(16, square, 'solver', 'lanczos', 'storage', s{1});
  plain = r.omega;
  for i = 1:rows(windows)
    r = call(12, square, 'range', windows(i, :), 'storage', s{1});
    expect_window(sprintf('square plate, %s, range %s', s{1}, mat2str(windows(i, :), 10)), r, ...
                  lam, plain, windows(i, 1), windows(i, 2), 12);
  end
end

% Ends on frequencies of an earlier call, which lie on eigenvalues to
% rounding, take those in: [omega(2) omega(10)] gives omega(2 .. 10) (to
% the frame's accuracy, some 1e-9). The window's centre then lies as near
% to both ends; on this frame the count at the upper end once left its
% mode out and the slice took it in place of the lowest.
[xy, km, ep, kr] = frame_model(160, 5);
framed = {xy, km, ep, kr};
for s = storages
  r = call(12, framed, 'solver', 'lanczos', 'storage', s{1});
  plain = r.omega;
  for w = {[2 10], [1 6], [4 5]}
    e = w{1};
    r = call(12, framed, 'range', plain(e), 'storage', s{1});
    name = sprintf('frame, %s, range [omega(%d) omega(%d)]', s{1}, e(1), e(2));
    if r.nconv != diff(e) + 1 || any(abs(r.omega(:)' - plain(e(1):e(2))) > 1e-8 * plain(e(1):e(2))) ...
       || ! strcmp(r.info.status, 'converged') || ! isempty(r.id)
      error('%s: omega %s, status %s, sturm %s, warning %s "%s"', name, mat2str(r.omega, 12), ...
            r.info.status, mat2str(r.info.sturm), r.id, r.warning);
    end
  end
end

% Windows up to Inf that hold fewer pairs than neig return those they hold
% and end there, converged, without a warning; one that holds none returns
% nothing with two equal counts. The space frame has 30 finite
% eigenvalues, 8 of them below 5^2; the bar of two elements with lumped
% masses on two nodes only has two (6.4721 and one below 5); the membrane's
% all lie below 5. Each once ran to its pass limit.
models = reference_models();
named = @(prefix) models{cellfun(@(x) strncmp(x.name, prefix, numel(prefix)), models)};
bar = {[0 0; 1 0; 2 0], [1 2; 2 3], [8; 8], [1 1; 0 1; 0 1], [0 0; 0.5 0; 0.5 0]};
open_windows = {'space frame', named('space frame').args(2:end), 27, 22, [8 30]
                'two-element bar', bar, 2, 1, [1 2]
                'six-node membrane', named('six-node membrane').args(2:end), 1, 0, [24 24]};
for i = 1:rows(open_windows)
  for s = storages
    r = call(open_windows{i, 3}, open_windows{i, 2}, 'range', [5 Inf], 'storage', s{1});
    name = sprintf('%s, %s, range [5 Inf]', open_windows{i, 1}, s{1});
    if r.nconv != open_windows{i, 4} || ! strcmp(r.info.status, 'converged') ...
       || ! isequal(r.info.sturm(:)', open_windows{i, 5}) || ! isempty(r.id) || any(r.omega < 5)
      error('%s: %d pairs, status %s, sturm %s, passes %d, warning %s "%s"', name, r.nconv, ...
            r.info.status, mat2str(r.info.sturm), r.info.passes, r.id, r.warning);
    end
  end
end

% A window from 0 on the free beam takes its rigid modes in.
for s = storages
  r = call(6, beam, 'free', true, 'range', [0 theory(2) * 1.01], 'storage', s{1});
  name = sprintf('free beam, range from 0, %s', s{1});
  if r.nconv != 4 || any(r.omega(1:2) > 1e-5 * theory(1)) ...
     || any(abs(r.omega(3:4) - theory(1:2)) > 1e-6 * theory(1:2)) ...
     || ! isequal(r.info.rigid, 2) || ! isequal(r.info.sturm(:)', [0 4]) || ! isempty(r.id)
    error('%s: omega %s, rigid %s, sturm %s, warning %s', name, mat2str(r.omega, 8), ...
          mat2str(r.info.rigid), mat2str(r.info.sturm), r.id);
  end
end

% ---- the soft-spring beams without their springs --------------------------
% test_true_pairs holds free-free beams on soft springs at both ends; free
% = true without the springs gives the same bending modes.
soft = {1, EI, 7.85, 3, 1e-6 * EI / 27, 3; 20, EI, 7.85, 3, 1e-6 * EI / 27, 6
        60, 700, 3.14, 1, 1e-3, 5};
for c = 1:rows(soft)
  [ne, EIc, muc, Lc, k, neig] = soft{c, :};
  [xy, km, ep] = uniform_beam(ne, Lc, EIc, muc);
  z = zeros(ne + 1, 2);  sc = z;  sc([1 end], 1) = k;
  sprung = call(neig, {xy, km, ep, z, z, sc}, 'solver', 'lanczos');
  for s = storages
    r = call(neig, {xy, km, ep, z, z}, 'free', true, 'storage', s{1});
    if r.nconv != neig || ! isequal(r.info.rigid, 2) ...
       || any(abs(r.omega(3:end) - sprung.omega(3:end)) > 1e-6 * sprung.omega(3:end))
      error('soft beam %d, %s: omega %s, on springs %s', c, s{1}, mat2str(r.omega, 10), ...
            mat2str(sprung.omega, 10));
    end
  end
end

% ---- a singular K without free --------------------------------------------
% refused as before (noModes, not_positive_definite, the row found), and
% the warning names the option free.
for solver = {'inverse', 'lanczos'}
  r = call(3, beam, 'solver', solver{1});
  if r.nconv != 0 || ! strcmp(r.id, 'torvak_s:noModes') ...
     || ! strcmp(r.info.status, 'not_positive_definite') || isempty(r.info.row) ...
     || isempty(strfind(r.warning, 'free = true'))
    error('singular K, %s: %d pairs, status %s, warning %s "%s"', solver{1}, r.nconv, ...
          r.info.status, r.id, r.warning);
  end
end

% ---- errors ---------------------------------------------------------------
bad = {struct('solver', 'inverse', 'free', true)
       struct('free', true, 'solver', 'inverse')
       struct('solver', 'inverse', 'range', [1 2])
       struct('range', [1 2], 'free', true, 'solver', 'inverse')
       struct('range', [2 1]);  struct('range', [1 1]);  struct('range', [-1 2])
       struct('range', [NaN 2]);  struct('range', [1 NaN]);  struct('range', [Inf Inf])
       struct('range', 1);  struct('range', [1 2 3]);  struct('range', [1 2; 3 4])
       struct('range', 'ab');  struct('range', {{1, 2}});  struct('range', [1 2] * 1i)
       struct('free', 2);  struct('free', 'yes');  struct('free', [true true])};
for i = 1:numel(bad)
  try
    evalc('torvak_s(3, beam{:}, bad{i})');
    error('no error');
  catch err
    if ! strcmp(err.identifier, 'torvak_s:options')
      error('bad options %d: %s "%s"', i, err.identifier, err.message);
    end
  end
end

% ---- torvak_eigs ----------------------------------------------------------
% The free beam's K and M: free alone, free with a window from 0, a window
% over the bending modes (in rad/s, on lambda = omega^2), against torvak_s
% with free on the same storage.
r = call(1, beam, 'solver', 'lanczos');
K = r.info.K;  M = r.info.M;
cases = {struct('free', true), 5, 1:5, [];
         struct('free', true, 'range', [0 theory(2) * 1.01]), 6, 1:4, [0 4];
         struct('range', [theory(1) * 0.99, theory(3) * 1.01]), 6, 3:5, [2 5]};
for s = storages
  r = call(6, beam, 'free', true, 'storage', s{1});
  lam = r.omega(:) .^ 2;
  for c = 1:rows(cases)
    o = cases{c, 1};  o.storage = s{1};
    [l, V, info] = torvak_eigs(K, M, cases{c, 2}, o);
    want = lam(cases{c, 3});
    if numel(l) != numel(want) || any(abs(l - want) > 1e-8 * max(want, lam(3))) ...
       || norm(K * V - M * V * diag(l), 1) > 1e-8 * norm(K, 1) * norm(V, 1) ...
       || (! isempty(cases{c, 4}) && ! isequal(info.sturm(:)', cases{c, 4}))
      error('torvak_eigs, case %d, %s: lambda %s, eig gives %s, sturm %s', c, s{1}, ...
            mat2str(l', 8), mat2str(want', 8), mat2str(info.sturm));
    end
    if isfield(o, 'free') && ! isequal(info.rigid, 2)
      error('torvak_eigs, case %d, %s: rigid %s', c, s{1}, mat2str(info.rigid));
    end
  end
end
try
  torvak_eigs(K, M, 3, struct('range', [3 1]));
  error('no error');
catch err
  if ! strcmp(err.identifier, 'torvak_eigs:options')
    error('torvak_eigs, range [3 1]: %s "%s"', err.identifier, err.message);
  end
end
printf('free and range: beams, frames, windows and torvak_eigs on both storages\n');
