% The second solver, solver = 'lanczos', end to end:
% - every element family against eig: frequencies to 1e-10 (relative), modes
%   up to their sign, the Sturm count, backward errors computed here;
% - a square plate clamped all round, whose in-plane modes come in pairs:
%   no repeated mode lost or doubled, also when neig splits a pair;
% - a frame with massless members and masses on the translations only: M is
%   singular, only its finite eigenvalues come back, however many are asked;
% - a cantilever of 1000 beam elements against beam theory;
% - the report, the statuses and failures as for the default solver, the
%   option's values, the same bits on every thread count and call;
% - renumbering with both solvers on a plate numbered badly on purpose.
1;

function o = lanczos(varargin)
  % the options struct of a Lanczos call, with more fields as name, value
  o = struct('solver', 'lanczos', varargin{:});
end

function m = quad8_plate(nx, ny, a, b, held, numbering)
  % Eight-node quadrilaterals (type 1416) on [0, a] x [0, b], nx x ny of
  % them, the grid points at half the element size without the element
  % centres numbered column by column from the bottom, then renumbered:
  % node k of that order becomes numbering(k) (default: kept). Masses
  % lumped, 3/76 of an element's to each corner and 16/76 to each mid-side
  % node; held(xy) marks the clamped nodes. The reference matrices are
  % assembled here (ref_quad8).
  if nargin > 5
    [xy, km, w] = quad8_grid(nx, ny, a, b, numbering);
  else
    [xy, km, w] = quad8_grid(nx, ny, a, b);
  end
  nnode = rows(xy);
  kr = zeros(nnode, 2);  kr(held(xy), :) = 1;
  ep = repmat([0.1 1000 0.3], rows(km), 1);
  m.args = {xy, km, ep, kr, [w w]};
  m.kr = kr;
  [m.K, m.M] = ref_assemble(nnode, 2, km, @(e) deal(ref_quad8(xy(km(e, :), :), 0.1, 1000, ...
                                                               0.3), []), [w w], []);
end

function [lam, X, next] = ref_groups(K, M, kr, k)
  % the k lowest finite eigenpairs of eig (ref_eig), extended over a group
  % of equal eigenvalues that k would split; next: the eigenvalue after them
  [lam, X, next] = ref_eig(K, M, kr, k);
  while next < lam(end) * (1 + 1e-9)
    k += 1;
    [lam, X, next] = ref_eig(K, M, kr, k);
  end
end

function expect_eig_pairs(name, r, K, M, kr, tol_w, tol_x, counted = true)
  % The result r (torvak_outputs) against eig on the full matrices K, M: the
  % frequencies; zeros at the supports and unit length; each mode inside the
  % eigenspace of its eigenvalue (up to its sign, for a single one), the
  % modes of one eigenvalue M-orthogonal, so that none is returned twice;
  % the Sturm count, the eigenvalues below a shift just above the last one
  % returned: those returned and a partner of the last one left out (unless
  % counted is false: the default solver, a stop at the step limit).
  k = r.nconv;
  if k < 1 || ! isequal(size(r.omega), [1 k]) || ! isequal(size(r.modes), [rows(K) k])
    error('%s: %d pairs, omega %dx%d, modes %dx%d', name, k, size(r.omega), size(r.modes));
  end
  [lam, X, next] = ref_groups(K, M, kr, k);
  err_w = abs(r.omega - sqrt(lam(1:k)')) ./ sqrt(lam(1:k)');
  if any(err_w > tol_w)
    error('%s: omega %s, eig %s (relative error %g)', name, mat2str(r.omega, 12), ...
          mat2str(sqrt(lam(1:k)'), 12), max(err_w));
  end
  supported = reshape(kr', [], 1) == 1;
  if any(any(r.modes(supported, :) != 0)) || any(abs(sqrt(sum(r.modes .^ 2)) - 1) > 1e-12)
    error('%s: modes not zero at the supports or not of unit length', name);
  end
  first = 1;
  while first <= k
    last = first;
    while last < numel(lam) && lam(last + 1) < lam(first) * (1 + 1e-9)
      last += 1;
    end
    mine = first:min(last, k);
    Q = orth(X(:, first:last));
    Y = r.modes(:, mine);
    off = norm(Y - Q * (Q' * Y), 'columns');
    G = Y' * M * Y;  G = G ./ sqrt(diag(G) * diag(G)');
    if any(off > tol_x) || norm(G - eye(numel(mine))) > 1e-8
      error('%s: modes %s of the eigenvalue %g: %s outside its eigenspace, M-products %s', ...
            name, mat2str(mine), lam(first), mat2str(off, 3), mat2str(G, 3));
    end
    first = last + 1;
  end
  if ! counted
    return;
  end
  if next < lam(k) * (1 + 1e-3)
    error('%s: the eigenvalue after the last returned is too close for the count', name);
  end
  if ! isequal(r.info.sturm, numel(lam))
    error('%s: Sturm count %d, eig has %d eigenvalues up to %g', name, r.info.sturm, ...
          numel(lam), lam(end));
  end
end

function expect_residuals(name, r, K, M, kr, bound)
  % info.residual against the backward errors computed here, all below bound
  free = reshape(kr', [], 1) != 1;
  Kf = K(free, free);  Mf = M(free, free);
  for j = 1:r.nconv
    x = r.modes(free, j);  lambda = r.omega(j) ^ 2;
    ref = norm(Kf * x - lambda * Mf * x) / ((norm(Kf, 1) + lambda * norm(Mf, 1)) * norm(x));
    got = r.info.residual(j);
    if ! (got < bound) || abs(got - ref) > 1e-6 * ref + 1e-15
      error('%s: residual of pair %d is %g, computed here %g', name, j, got, ref);
    end
  end
end

function s = outputs_and_counts(r)
  % what must be the same bits across threads and calls
  s = struct('nconv', r.nconv, 'omega', r.omega, 'modes', r.modes, 'passes', r.info.passes, ...
             'sturm', r.info.sturm, 'residual', r.info.residual);
end

% ---- every element family against eig ------------------------------------
% The solver's tolerance bounds the residual of a pair relative to 1/lambda:
% the eigenvalues are far more accurate, the modes to that bound over the gap.
models = reference_models();
for i = 1:numel(models)
  m = models{i};
  r = torvak_outputs(4, m.args{:}, lanczos());
  if ! strcmp(r.info.status, 'converged') || ! (r.info.passes > 0)
    error('%s: status %s after %d steps', m.name, r.info.status, r.info.passes);
  end
  expect_eig_pairs(m.name, r, m.K, m.M, m.kr, 1e-10, 1e-7);
  expect_residuals(m.name, r, m.K, m.M, m.kr, 1e-8);
end

% ---- double eigenvalues ---------------------------------------------------
% The square plate clamped all round, 4 x 4 elements, is the same after a
% quarter turn: eigenvalues in pairs (1, 2), (5, 6), (9, 10), and a close
% one at 11. neig 1 and 5 split a pair, the Sturm count then includes the
% partner.
edge = @(xy) xy(:, 1) == 0 | xy(:, 2) == 0 | abs(xy(:, 1) - 1) < 1e-12 | abs(xy(:, 2) - 1) < 1e-12;
square = quad8_plate(4, 4, 1, 1, edge);
lam = ref_eig(square.K, square.M, square.kr, 12);
if any(abs(lam([2 6 10]) ./ lam([1 5 9]) - 1) > 1e-12) || lam(11) / lam(10) > 1.01
  error('square plate: eigenvalues %s are not paired as expected', mat2str(lam', 10));
end
for neig = [1 2 5 6 10 12]
  r = torvak_outputs(4, neig, square.args{:}, lanczos());
  if r.nconv != neig || ! strcmp(r.info.status, 'converged')
    error('square plate, neig %d: %d pairs, status %s', neig, r.nconv, r.info.status);
  end
  expect_eig_pairs(sprintf('square plate, neig %d', neig), r, square.K, square.M, ...
                   square.kr, 1e-10, 1e-7);
end

% ---- singular M -----------------------------------------------------------
% Two storeys and two bays of massless members (type 20), masses on the
% translations of the six upper nodes: 12 finite eigenvalues, the
% rotations carry none. Asked for more, the solver returns those 12.
xy = [0 0; 4 0; 8 0; 0 3; 4 3; 8 3; 0 6; 4 6; 8 6];
km = [1 4; 2 5; 3 6; 4 7; 5 8; 6 9; 4 5; 5 6; 7 8; 8 9];
ep = repmat([2 500 0 0], rows(km), 1);
kr = zeros(9, 3);  kr(1:3, :) = 1;
mk = zeros(9, 3);  mk(4:9, 1:2) = [1.0 1.2] .* (1 + 0.1 * (1:6)');
[K, M] = ref_assemble(9, 3, km, @(e) deal(ref_frame2d(xy(km(e, 1), :), xy(km(e, 2), :), ...
                                                       2, 500, 0), []), mk, []);
for neig = [4 12 13 18]
  name = sprintf('frame with massless rotations, neig %d', neig);
  r = torvak_outputs(4, neig, xy, km, ep, kr, mk, lanczos());
  if r.nconv != min(neig, 12) || ! strcmp(r.info.status, 'converged')
    error('%s: %d pairs, status %s', name, r.nconv, r.info.status);
  end
  expect_eig_pairs(name, r, K, M, kr, 1e-10, 1e-7);
  expect_residuals(name, r, K, M, kr, 1e-8);
end

% ---- the cantilever of 1000 beams -----------------------------------------
% Clamped at x = 0, consistent mass (type 10015): omega_i = (beta_i L)^2
% sqrt(EI/(mu L^4)), cos(beta L) cosh(beta L) = -1. The elements raise each
% frequency by (beta_i h)^4/1440 (cubic Hermite, consistent mass), which
% is what is left of the error of the high modes. K has a condition near
% 1e15: its entries, rounded, define lambda_i only to about
% eps·|x|'|K||x|/(x'Kx), the first-order change under a relative change of
% eps in every entry, which is what bounds the low modes (for mode 1 about
% 1e-3). The modes against the shapes of theory, written without the
% cancellation of cosh and sinh: within that bound over the gap to the
% neighbouring eigenvalue.
L = 2;  EI = 3;  mu = 1.5;  ne = 1000;  h = L / ne;
xy = linspace(0, L, ne + 1)';
kr = zeros(ne + 1, 2);  kr(1, :) = 1;
r = torvak_outputs(4, 20, xy, [(1:ne)', (2:ne + 1)'], repmat([EI mu], ne, 1), kr, lanczos());
if r.nconv != 20 || ! strcmp(r.info.status, 'converged') || r.info.sturm != 20
  error('cantilever: %d pairs, status %s, Sturm count %d', r.nconv, r.info.status, r.info.sturm);
end
guess = [1.8751, 4.6941, 7.8548, 10.9955, (2 * (5:20) - 1) * pi / 2];
bl = arrayfun(@(g) fzero(@(x) cos(x) * cosh(x) + 1, g), guess);
w_ref = bl .^ 2 * sqrt(EI / (mu * L ^ 4));
lambda = r.omega .^ 2;
for i = 1:20
  x = r.modes(:, i);
  rounding = eps * (abs(x)' * abs(r.info.K) * abs(x)) / (lambda(i) * (x' * r.info.M * x));
  mesh = (bl(i) * h / L) ^ 4 / 1440;
  err = r.omega(i) / w_ref(i) - 1;
  if abs(err - mesh) > rounding + 0.02 * mesh
    error(['cantilever: omega_%d = %.12g, theory %.12g: error %.3g, of the mesh %.3g, ' ...
           'rounding bound %.3g'], i, r.omega(i), w_ref(i), err, mesh, rounding);
  end
  b = bl(i) / L;  y = b * xy;
  s = (cosh(bl(i)) + cos(bl(i))) / (sinh(bl(i)) + sin(bl(i)));
  % (1 - s)·e^y and (1 + s)·e^-y, the parts of cosh y - s·sinh y
  up = 2 * (sin(bl(i)) - cos(bl(i)) - exp(-bl(i))) * exp(y - bl(i)) ...
       / (1 - exp(-2 * bl(i)) + 2 * sin(bl(i)) * exp(-bl(i)));
  down = (1 + s) * exp(-y);
  shape = reshape([(up + down) / 2 - cos(y) + s * sin(y), ...
                   b * ((up - down) / 2 + sin(y) + s * cos(y))]', [], 1);
  shape /= norm(shape);
  shape *= sign(shape' * x);
  gap = min(abs(lambda(i) - w_ref([1:i - 1, i + 1:end]) .^ 2));
  if norm(x - shape) > rounding * lambda(i) / gap + 1e-8
    error('cantilever: mode %d differs from theory by %g', i, norm(x - shape));
  end
end
expect_residuals('cantilever', r, r.info.K, r.info.M, kr, 1e-12);

% ---- report, statuses and failures as for the default solver --------------
% The report has the lines of the default solver's, its pass line showing
% the block steps. An order-1 problem (the bar) and the chain of order 3
% asked for four pairs (a block of three) are whole after the first step.
% Statuses, refusals and warnings are those of the default solver; a step
% limit of 3 stops after the fourth step as the pass limit does.
small = small_models();
[bar, mk] = deal(small.bar, small.mk);
frame = models{2};
line3 = {1, [0 0; 1 0; 2 0], [1 2; 2 3], [5; 5], [1 1; 0 1; 0 0], ones(3, 2)};
% name, arguments, status, steps (NaN: some)
calls = {
  'single bar',                 {1, bar{:}, [1 1; 0 1], mk},         'converged',             1
  'four pairs of order 3',      [{4}, small.chain],                  'converged',             1
  'portal frame',               frame.args,                          'converged',             NaN
  'step limit',                 [frame.args, {struct('maxit', 3)}],  'pass_limit',           -4
  'every DOF supported',        {1, bar{:}, [1 1; 1 1], mk},         'no_free_dof',           0
  'bar swinging across',        {1, bar{:}, [1 1; 0 0], mk},         'not_positive_definite', 0
  'two bars, end free across',  line3,                               'not_positive_definite', 0
  'rotation on no member',      small.frame3,                        'not_positive_definite', 0
  'beam without supports',      small.beam,                          'not_positive_definite', 0
  'no mass at all',             {1, bar{:}, [1 1; 0 1], zeros(2)},   'vectors_lost',          0
  'neig = 0',                   {0, bar{:}, [1 1; 0 1], mk},         'no_vectors',            0
};
fields = {'status', 'n', 'hbw', 'row', 'node', 'dof', 'pivot', 'K', 'M'};
for i = 1:rows(calls)
  [name, args, status, steps] = calls{i, :};
  if isstruct(args{end})
    [plain, extra] = deal(args(1:end - 1), args{end});
  else
    [plain, extra] = deal(args, struct());
  end
  both = {};
  for solver = {'inverse', 'lanczos'}
    o = extra;  o.solver = solver{1};
    lastwarn('', '');
    state = warning('off', 'all');
    both{end + 1} = torvak_outputs(4, plain{:}, o);
    warning(state);
    [~, id] = lastwarn();
    both{end}.warning = id;
  end
  [inv, lz] = deal(both{:});
  for f = fields
    if ! isequal(inv.info.(f{1}), lz.info.(f{1}))
      error('%s: info.%s differs from the default solver''s', name, f{1});
    end
  end
  if ! strcmp(lz.info.status, status) || ! strcmp(lz.warning, inv.warning)
    error('%s: status %s, warning "%s"; default solver "%s"', name, lz.info.status, ...
          lz.warning, inv.warning);
  end
  if ! isnan(steps) && lz.info.passes != steps
    error('%s: %d steps, expected %d', name, lz.info.passes, steps);
  end
  if strcmp(status, 'converged') && lz.nconv != inv.nconv
    error('%s: %d pairs, the default solver %d', name, lz.nconv, inv.nconv);
  end
  if ! any(strcmp(status, {'converged', 'pass_limit'}))
    if lz.nconv != 0 || ! isempty(lz.info.sturm) || lz.info.passes != 0
      error('%s: %d pairs, Sturm count %s, %d steps', name, lz.nconv, ...
            mat2str(lz.info.sturm), lz.info.passes);
    end
  elseif strcmp(status, 'pass_limit') && (! isempty(lz.info.sturm) || lz.nconv >= 4)
    error('%s: %d pairs and a Sturm count %s', name, lz.nconv, mat2str(lz.info.sturm));
  end
  if lz.nconv > 0
    expect_eig_pairs(name, lz, lz.info.K, lz.info.M, args{5}, 1e-10, 1e-7, steps > 0);
  end
  % the default solver's report with durations masked and its pass line
  % showing the block steps
  expected = strsplit(inv.report, "\n", "CollapseDelimiters", false)(1:end - 1);
  expected = regexprep(expected, ':( *\d+\.\d) Sekunden$', ':<time> Sekunden');
  expected = regexprep(expected, '(Iterationen: *:) *-?\d+ Iterationen$', ...
                       sprintf('$1%6d Iterationen', lz.info.passes));
  check_report(name, lz.report, expected);
end

% ---- the option -----------------------------------------------------------
args = [{1}, bar, {[1 1; 0 1], mk}];
ref = torvak_outputs(4, args{:}, lanczos());
for value = {'LANCZOS', 'Lanczos', "lanczos"}
  r = torvak_outputs(4, args{:}, struct('solver', value{1}));
  expect_same_bits(['solver ' value{1}], ref, r);
  if ! isequal(r.info.sturm, 1)
    error('solver %s: Sturm count %s', value{1}, mat2str(r.info.sturm));
  end
end
for value = {'', [], 'inverse', 'INVERSE'}
  r = torvak_outputs(4, args{:}, struct('solver', value));
  if ! isempty(r.info.sturm) || r.info.passes != 3
    error('solver %s is not the default solver', disp(value{1}));
  end
end
for value = {'lanczos ', 'lanczo', 'eigs', 1, true, {'lanczos'}, ['lanczos'; 'lanczos']}
  try
    torvak_outputs(2, args{:}, struct('solver', value));
  catch err
    if strcmp(err.identifier, 'torvak_s:options') ...
       && strcmp(err.message, 'torvak_s: Option solver von torvak_s hat einen ungueltigen Wert.')
      continue;
    end
    error('solver %s: %s "%s"', disp(value{1}), err.identifier, err.message);
  end
  error('solver %s was accepted', disp(value{1}));
end

% ---- the same bits on every thread count and call -------------------------
strip = quad8_plate(30, 3, 6, 0.6, @(xy) xy(:, 1) == 0);
first = outputs_and_counts(torvak_outputs(4, 12, strip.args{:}, lanczos('threads', 1)));
for threads = [1 2 3 2]
  r = outputs_and_counts(torvak_outputs(4, 12, strip.args{:}, lanczos('threads', threads)));
  expect_same_bits(sprintf('%d threads', threads), first, r, fieldnames(first)');
end

% ---- renumbering ----------------------------------------------------------
% The strip of 12 x 2 elements numbered by a stride through its nodes, so
% that elements join far numbers: renumbered, the half bandwidth drops, and
% both solvers give what they give without renumbering (the default solver
% held to a tighter tol, as it settles eigenvalues to tol only): the same
% frequencies, the same modes up to sign in the caller's order, the same K
% and M. A node on no element, at a place of its own among the caller's
% numbers, is refused under its own number, DOF and row.
nnode = 101;  stride = 38;                       % gcd(38, 101) = 1
numbering = mod((0:nnode - 1) * stride, nnode) + 1;
bad = quad8_plate(12, 2, 6, 1, @(xy) xy(:, 1) == 0, numbering);
% options, modes against eig to (the default solver's to the square root of
% its tol, about)
solvers = {struct('solver', 'inverse', 'tol', 1e-12), 1e-5
           lanczos(),                               1e-7};
for i = 1:rows(solvers)
  [o, tol_x] = solvers{i, :};
  name = ['renumbered, ' o.solver];
  plain = torvak_outputs(4, 6, bad.args{:}, o);
  o.renumber = true;
  r = torvak_outputs(4, 6, bad.args{:}, o);
  if r.info.hbw >= r.info.hbw_given || r.info.hbw_given != plain.info.hbw ...
     || plain.info.hbw_given != plain.info.hbw || r.nconv != 6 || plain.nconv != 6
    error('%s: hbw %d, given %d; without renumbering %d, %d', name, r.info.hbw, ...
          r.info.hbw_given, plain.info.hbw, plain.info.hbw_given);
  end
  s = sign(sum(r.modes .* plain.modes));
  if max(abs(r.omega - plain.omega) ./ plain.omega) > 1e-10 ...
     || max(max(abs(r.modes - plain.modes .* s))) > 1e-6
    error('%s: frequencies or modes differ from the call without renumbering', name);
  end
  if ! isequal(r.info.K, plain.info.K) || ! isequal(r.info.M, plain.info.M)
    error('%s: info.K or info.M differs from the call without renumbering', name);
  end
  expect_eig_pairs(name, r, bad.K, bad.M, bad.kr, 1e-10, tol_x, strcmp(o.solver, 'lanczos'));
  q = 50;                                         % the loose node's number
  [xy, km, ep, kr, mk] = deal(bad.args{:});
  loose = {[xy(1:q - 1, :); 7 0.5; xy(q:end, :)], km + (km >= q), ep, ...
           [kr(1:q - 1, :); 0 0; kr(q:end, :)], [mk(1:q - 1, :); 1 1; mk(q:end, :)]};
  state = warning('off', 'torvak_s:noModes');
  o.renumber = false;
  plain = torvak_outputs(4, 3, loose{:}, o);
  o.renumber = true;
  r = torvak_outputs(4, 3, loose{:}, o);
  warning(state);
  row = nnz(loose{4}(1:q - 1, :)' == 0) + 1;
  if ! strcmp(r.info.status, 'not_positive_definite') || r.info.node != q || r.info.dof != 1 ...
     || r.info.row != row || plain.info.row != row || plain.info.node != q
    error('%s: the loose node %d refused as node %d, DOF %d, row %d (expected row %d)', ...
          name, q, r.info.node, r.info.dof, r.info.row, row);
  end
end
% The same strip numbered across its short side: the new order would not
% narrow the band, so the caller's stays, and the call is the plain one to
% the bit.
good = quad8_plate(12, 2, 6, 1, @(xy) xy(:, 1) == 0);
plain = torvak_outputs(4, 6, good.args{:}, struct('report', false));
r = torvak_outputs(4, 6, good.args{:}, struct('report', false, 'renumber', true));
if r.info.hbw != r.info.hbw_given || r.info.hbw != plain.info.hbw
  error('well numbered, renumber: hbw %d, given %d, plain %d', r.info.hbw, ...
        r.info.hbw_given, plain.info.hbw);
end
expect_same_bits('well numbered, renumber', r, plain);
printf('lanczos: %d models against eig, double and singular cases, cantilever, %d calls\n', ...
       numel(models), rows(calls));
