% Sparse storage of K and M for the Lanczos solver (option storage), end to
% end:
% - a plate of eight-node quadrilaterals of about 2600 DOFs numbered across
%   its short side, with band and with sparse storage; the same plate with
%   its nodes numbered at random, with sparse storage; a small plate
%   numbered at random with both: the frequencies against eigs on info.K
%   and info.M to 1e-10, the modes up to their sign, the Sturm count, the
%   same info.K and info.M in either storage, info.storage and
%   info.factor_entries; the plate numbered at random is the plate numbered
%   across with its nodes permuted: K and M to the bit, the same
%   frequencies, the modes permuted;
% - storage 'auto' takes the band for a small model, a long cantilever and
%   the plate numbered across, sparse storage for the plates numbered at
%   random, and gives the bits of the storage it took;
% - the same bits on 1, 2 and 8 threads; normalise 'mass'; element masses
%   from density, consistent and lumped;
% - a refused K: a loose node (row, node, DOF and its pivot, as the band
%   finds them), a plate held nowhere; the statuses that end before a solve;
% - the option's values, with both solvers, and its errors.
1;

function o = lanczos(varargin)
  % the options struct of a Lanczos call without report, with more fields
  % as name, value
  o = struct('solver', 'lanczos', 'report', false, varargin{:});
end

function m = quad8_plate(nx, ny, a, b, seed)
  % Eight-node quadrilaterals (type 1416) on [0, a] x [0, b], nx x ny of
  % them, clamped at x = 0, masses lumped (3/76 of an element's to each
  % corner, 16/76 to each mid-side node). The grid points at half the
  % element size without the element centres are numbered column by column
  % from the bottom (across the short side); with a seed, node k of that
  % order becomes numbering(k) of a random permutation. dofs(i) is the row
  % in this model of row i of the model numbered across.
  nnode = (2 * nx + 1) * (2 * ny + 1) - nx * ny;
  numbering = 1:nnode;
  if nargin > 4
    rand('state', seed);
    numbering = randperm(nnode);
  end
  [xy, km, w] = quad8_grid(nx, ny, a, b, numbering);
  kr = zeros(nnode, 2);  kr(xy(:, 1) == 0, :) = 1;
  m.args = {xy, km, repmat([0.1 1000 0.3], rows(km), 1), kr, [w w]};
  m.kr = kr;
  m.dofs = reshape([2 * numbering - 1; 2 * numbering], [], 1);
end

function [lam, X] = eigs_pairs(K, M, kr, k)
  % the k lowest eigenpairs of eigs on K and M without the supported DOFs,
  % the modes over all DOFs (zero at the supports) of unit length
  free = reshape(kr', [], 1) != 1;
  [Y, D] = eigs(K(free, free), M(free, free), k, 'sm');
  [lam, order] = sort(diag(D));
  X = zeros(rows(K), k);
  X(free, :) = Y(:, order);
  X ./= sqrt(sum(X .^ 2, 1));
end

function expect_pairs(name, r, k, kr, lam, X)
  % k converged pairs, all counted by the Sturm check, against the
  % reference lam, X: the frequencies to 1e-10, the modes zero at the
  % supports, of unit length, each the reference mode up to its sign
  if r.nconv != k || ! strcmp(r.info.status, 'converged') || ! isequal(r.info.sturm, k)
    error('%s: %d pairs, status %s, Sturm count %s', name, r.nconv, r.info.status, ...
          mat2str(r.info.sturm));
  end
  err = abs(r.omega - sqrt(lam')) ./ sqrt(lam');
  if any(err > 1e-10)
    error('%s: omega %s, reference %s (relative error %g)', name, mat2str(r.omega, 12), ...
          mat2str(sqrt(lam'), 12), max(err));
  end
  supported = reshape(kr', [], 1) == 1;
  if any(any(r.modes(supported, :) != 0)) || any(abs(sqrt(sum(r.modes .^ 2)) - 1) > 1e-12)
    error('%s: modes not zero at the supports or not of unit length', name);
  end
  off = norm(r.modes - X .* sign(sum(X .* r.modes)), 'columns');
  if any(off > 1e-7)
    error('%s: modes differ from the reference by %s', name, mat2str(off, 3));
  end
end

function expect_storage(name, r, storage, kr)
  % info.storage, and info.factor_entries: n·hbw for the band; for sparse
  % storage a whole number between the entries of K's upper triangle and
  % those of a dense triangle, of the size of the factor in AMD's order
  info = r.info;
  if ! strcmp(info.storage, storage)
    error('%s: storage "%s", expected %s', name, info.storage, storage);
  end
  n = info.n;
  if strcmp(storage, 'band')
    if info.factor_entries != n * info.hbw
      error('%s: %d factor entries of the band, n·hbw = %d', name, info.factor_entries, ...
            n * info.hbw);
    end
    return;
  end
  free = reshape(kr', [], 1) != 1;
  Kf = info.K(free, free);
  q = amd(Kf);
  amd_entries = sum(symbfact(Kf(q, q)));
  fe = info.factor_entries;
  if fe != fix(fe) || fe < nnz(triu(Kf)) || fe > n * (n + 1) / 2 ...
     || fe < 0.5 * amd_entries || fe > 2 * amd_entries
    error('%s: %g factor entries; K''s upper triangle %d, AMD''s factor %d', name, fe, ...
          nnz(triu(Kf)), amd_entries);
  end
end

function t = ifelse_text(condition, yes, no)
  t = no;
  if condition
    t = yes;
  end
end

function v = ifelse_number(condition, yes, no)
  v = no;
  if condition
    v = yes;
  end
end

function t = shown(value)
  % a text or numeric option value as text, for the messages
  if ischar(value)
    t = ['''' value ''''];
  else
    t = mat2str(value);
  end
end

function s = outputs_and_counts(r)
  % what must be the same bits across threads
  s = struct('nconv', r.nconv, 'omega', r.omega, 'modes', r.modes, 'passes', r.info.passes, ...
             'sturm', r.info.sturm, 'residual', r.info.residual, ...
             'factor_entries', r.info.factor_entries);
end

% ---- a module built without CHOLMOD ---------------------------------------
% It refuses sparse storage with a message of its own, and 'auto' keeps the
% band; nothing else here applies to it.
small = small_models();
bar = [small.bar, {[1 1; 0 1], small.mk}];
try
  torvak_outputs(2, 1, bar{:}, lanczos('storage', 'sparse'));
catch err
  without = ['torvak_s: Option storage = ''sparse'' von torvak_s braucht CHOLMOD ' ...
             '(SuiteSparse), ohne das dieses torvak_s gebaut ist.'];
  if ! strcmp(err.identifier, 'torvak_s:options') || ! strcmp(err.message, without)
    error('storage sparse on the bar: %s "%s"', err.identifier, err.message);
  end
  m = quad8_plate(16, 4, 1.6, 0.4, 7);
  r = torvak_outputs(4, 10, m.args{:}, lanczos());
  expect_storage('without CHOLMOD, auto', r, 'band', []);
  printf('sparse storage: this torvak_s is built without CHOLMOD, the band stays\n');
  return;
end

% ---- plates in either storage ---------------------------------------------
% The plate numbered across has 2560 free DOFs and a half bandwidth of 70;
% numbered at random its band is as wide as K, so that the band's factor
% would be dense (seconds): it runs with sparse storage only. The small
% plate numbered at random (448 free DOFs) runs with both.
k = 10;
across = quad8_plate(40, 10, 4, 1);
at_random = quad8_plate(40, 10, 4, 1, 7);
small_random = quad8_plate(16, 4, 1.6, 0.4, 7);
% name, model, storages, the storage that 'auto' takes
plates = {
  'plate numbered across',     across,        {'band', 'sparse'},  'band'
  'plate numbered at random',  at_random,     {'sparse'},          'sparse'
  'small plate at random',     small_random,  {'band', 'sparse'},  'sparse'
};
results = struct();
for i = 1:rows(plates)
  [name, m, storages, auto] = plates{i, :};
  runs = struct();
  for s = storages
    label = sprintf('%s, %s', name, s{1});
    r = torvak_outputs(4, k, m.args{:}, lanczos('storage', s{1}));
    if ! isfield(runs, 'band') && ! isfield(runs, 'sparse')
      [lam, X] = eigs_pairs(r.info.K, r.info.M, m.kr, k);
    end
    expect_pairs(label, r, k, m.kr, lam, X);
    expect_storage(label, r, s{1}, m.kr);
    runs.(s{1}) = r;
  end
  if numel(storages) == 2
    [b, s] = deal(runs.band, runs.sparse);
    if ! isequal(b.info.K, s.info.K) || ! isequal(b.info.M, s.info.M) ...
       || b.info.n != s.info.n || b.info.hbw != s.info.hbw
      error('%s: K, M, n or hbw differ between band and sparse storage', name);
    end
  end
  % 'auto', given or by default, gives the bits of the storage it takes.
  % The sizes must make the case: sparse storage from 200 free DOFs on
  % where its factor is below 0.35 of the band's (0.7 from 5000 free DOFs
  % on); the plate across is below neither, the plates at random are.
  n = runs.sparse.info.n;
  ratio = ifelse_number(n >= 5000, 0.7, 0.35);
  band_entries = n * runs.sparse.info.hbw;
  below = runs.sparse.info.factor_entries < ratio * band_entries;
  if ! strcmp(auto, ifelse_text(n >= 200 && below, 'sparse', 'band'))
    error('%s: %d free DOFs, sparse factor %d, the band %d: no case for auto = %s', ...
          name, n, runs.sparse.info.factor_entries, band_entries, auto);
  end
  for o = {lanczos('storage', 'auto'), lanczos()}
    r = torvak_outputs(4, k, m.args{:}, o{1});
    label = sprintf('%s, auto', name);
    expect_storage(label, r, auto, m.kr);
    expect_same_bits(label, runs.(auto), r);
    expect_same_bits(label, runs.(auto).info, r.info, {'sturm', 'residual', 'factor_entries'});
  end
  results.(strrep(name, ' ', '_')) = runs;
end
% The plate numbered at random against the plate numbered across: the same
% terms in the same order, so K and M are the same bits in permuted rows
% and columns.
a = results.plate_numbered_across.band;
r = results.plate_numbered_at_random.sparse;
d = at_random.dofs;
if ! isequal(r.info.K(d, d), a.info.K) || ! isequal(r.info.M(d, d), a.info.M)
  error('plate numbered at random: K or M is not the permuted K or M of the plate across');
end
err_w = max(abs(r.omega - a.omega) ./ a.omega);
off = norm(r.modes(d, :) - a.modes .* sign(sum(a.modes .* r.modes(d, :))), 'columns');
if err_w > 1e-10 || any(off > 1e-7)
  error('plate numbered at random: omega differs by %g, the permuted modes by %s', err_w, ...
        mat2str(off, 3));
end

% ---- a long cantilever: the band ------------------------------------------
% 1000 beams with their mass (type 10015), hbw 4: a band not much wider
% than K itself.
ne = 1000;
kr = zeros(ne + 1, 2);  kr(1, :) = 1;
beams = {linspace(0, 2, ne + 1)', [(1:ne)', (2:ne + 1)'], repmat([3 1.5], ne, 1), kr};
band = torvak_outputs(4, 6, beams{:}, lanczos('storage', 'band'));
r = torvak_outputs(4, 6, beams{:}, lanczos('storage', 'auto'));
expect_storage('cantilever, auto', r, 'band', kr);
expect_same_bits('cantilever, auto', band, r);

% ---- threads --------------------------------------------------------------
plain = outputs_and_counts(results.plate_numbered_at_random.sparse);
for threads = [1 2 8]
  r = torvak_outputs(4, k, at_random.args{:}, lanczos('storage', 'sparse', 'threads', threads));
  expect_same_bits(sprintf('sparse storage, %d threads', threads), plain, ...
                   outputs_and_counts(r), fieldnames(plain)');
end

% ---- normalise 'mass' -----------------------------------------------------
% The same frequencies, each mode the length-scaled one times a positive
% factor, of unit modal mass.
base = results.plate_numbered_at_random.sparse;
r = torvak_outputs(4, k, at_random.args{:}, lanczos('storage', 'sparse', 'normalise', 'mass'));
expect_same_bits('sparse storage, normalise mass', base, r, {'nconv', 'omega'});
X = r.modes;
G = X' * r.info.M * X;
scaled = norm(X ./ sqrt(sum(X .^ 2)) - base.modes, 'columns');
if norm(G - eye(k)) > 1e-12 || any(scaled > 1e-13)
  error('sparse storage, normalise mass: |V''MV - I| = %g, modes off by %s', ...
        norm(G - eye(k)), mat2str(scaled, 3));
end

% ---- element masses from density ------------------------------------------
% The plate across without nodal masses: consistent element masses make M a
% matrix of K's pattern, lumped ones a diagonal of one density per element.
rand('state', 11);
per_element = 0.5 + rand(rows(across.args{2}), 1);
% name, options
masses = {
  'consistent, one density',     struct('density', 2)
  'lumped, one per element',     struct('density', per_element, 'mass', 'lumped')
};
for i = 1:rows(masses)
  [name, extra] = masses{i, :};
  runs = struct();
  for s = {'band', 'sparse'}
    o = extra;  o.solver = 'lanczos';  o.report = false;  o.storage = s{1};
    r = torvak_outputs(4, k, across.args{1:4}, o);
    label = sprintf('density, %s, %s', name, s{1});
    if strcmp(s{1}, 'band')
      [lam, X] = eigs_pairs(r.info.K, r.info.M, across.kr, k);
    end
    expect_pairs(label, r, k, across.kr, lam, X);
    expect_storage(label, r, s{1}, across.kr);
    runs.(s{1}) = r;
  end
  if ! isequal(runs.band.info.K, runs.sparse.info.K) ...
     || ! isequal(runs.band.info.M, runs.sparse.info.M)
    error('density, %s: K or M differs between band and sparse storage', name);
  end
  if isfield(extra, 'mass') == (nnz(runs.sparse.info.M) > rows(runs.sparse.info.M))
    error('density, %s: M has %d entries', name, nnz(runs.sparse.info.M));
  end
end

% ---- a refused K ----------------------------------------------------------
% A node on no element, inserted as node q into a small plate, free along x
% only: its row is decoupled, its pivot is its own stiffness (none, or a
% negative spring), in whichever order the factor runs. Both storages
% refuse it at its row of the reduced system.
plate = quad8_plate(8, 2, 1.6, 0.4);
[xy, km, ep, kr, mk] = deal(plate.args{:});
q = 30;
loose = {[xy(1:q - 1, :); 2 0.1; xy(q:end, :)], km + (km >= q), ep, ...
         [kr(1:q - 1, :); 0 1; kr(q:end, :)], [mk(1:q - 1, :); 1 1; mk(q:end, :)]};
row = nnz(loose{4}(1:q - 1, :)' != 1) + 1;
% name, spring on the loose DOF
springs = {
  'loose node',                      0
  'loose node on a negative spring', -5
};
for i = 1:rows(springs)
  [name, spring] = springs{i, :};
  sc = zeros(size(loose{4}));  sc(q, 1) = spring;
  runs = struct();
  for s = {'band', 'sparse'}
    label = sprintf('%s, %s', name, s{1});
    lastwarn('', '');                       % (the warning goes to r.report)
    r = torvak_outputs(4, 3, loose{:}, sc, lanczos('storage', s{1}));
    [~, id] = lastwarn();
    info = r.info;
    if ! strcmp(info.status, 'not_positive_definite') || r.nconv != 0 ...
       || ! isequal(size(r.omega), [1 0]) || ! isequal(size(r.modes), [numel(sc) 0]) ...
       || ! strcmp(id, 'torvak_s:noModes') || ! strcmp(info.storage, s{1})
      error('%s: status %s, %d pairs, warning "%s", storage %s', label, info.status, ...
            r.nconv, id, info.storage);
    end
    if ! isequal([info.row info.node info.dof], [row q 1]) || ! isfinite(info.pivot) ...
       || info.pivot != spring
      error('%s: row %s, node %s, DOF %s, pivot %s; expected %d, %d, 1, %g', label, ...
            mat2str(info.row), mat2str(info.node), mat2str(info.dof), ...
            mat2str(info.pivot), row, q, spring);
    end
    runs.(s{1}) = r;
  end
  if ! isequal(runs.band.info.K, runs.sparse.info.K) ...
     || ! isequal(runs.band.info.M, runs.sparse.info.M)
    error('%s: K or M differs between band and sparse storage', name);
  end
end
state = warning('off', 'torvak_s:noModes');
% The plate held nowhere: rigid motions, a pivot that vanishes against K's
% diagonal, in some row; node and DOF are that row's.
r = torvak_outputs(4, 3, xy, km, ep, zeros(size(kr)), mk, lanczos('storage', 'sparse'));
info = r.info;
tiny = 1e-8 * max(abs(diag(info.K)));
if ! strcmp(info.status, 'not_positive_definite') || ! (abs(info.pivot) <= tiny) ...
   || info.row != (info.node - 1) * 2 + info.dof || ! any(info.dof == [1 2])
  error('plate held nowhere: status %s, row %s, node %s, DOF %s, pivot %s', info.status, ...
        mat2str(info.row), mat2str(info.node), mat2str(info.dof), mat2str(info.pivot));
end
warning(state);

% ---- statuses before a solve ----------------------------------------------
% The storage named is the one that ran; the factor of no free DOF has no
% entries.
% name, neig, supports, storage asked, status, storage, factor entries (NaN:
% some)
statuses = {
  'every DOF supported',  3,  ones(size(kr)),  'sparse',  'no_free_dof',  'sparse',  0
  'every DOF supported',  3,  ones(size(kr)),  'auto',    'no_free_dof',  'band',    0
  'neig = 0',             0,  kr,              'sparse',  'no_vectors',   'sparse',  NaN
};
state = warning('off', 'torvak_s:noModes');
for i = 1:rows(statuses)
  [name, neig, held, asked, status, storage, entries] = statuses{i, :};
  r = torvak_outputs(4, neig, xy, km, ep, held, mk, lanczos('storage', asked));
  info = r.info;
  if ! strcmp(info.status, status) || r.nconv != 0 || ! strcmp(info.storage, storage) ...
     || (! isnan(entries) && info.factor_entries != entries) || ! (info.factor_entries >= 0)
    error('%s, storage %s: status %s, storage "%s", %g factor entries', name, asked, ...
          info.status, info.storage, info.factor_entries);
  end
end
warning(state);

% ---- the option -----------------------------------------------------------
% Text in any case; an empty value keeps 'auto'. The default solver runs on
% the band whatever 'band' or 'auto' says, to the bit of the plain call.
sparse_run = results.small_plate_at_random.sparse;
band_run = results.small_plate_at_random.band;
% value, the run it gives
spellings = {
  'SPARSE',  sparse_run
  'Sparse',  sparse_run
  "sparse",  sparse_run
  'BAND',    band_run
  'Auto',    sparse_run
  '',        sparse_run
  [],        sparse_run
};
for i = 1:rows(spellings)
  [value, expected] = spellings{i, :};
  r = torvak_outputs(4, k, small_random.args{:}, lanczos('storage', value));
  label = sprintf('storage %s', shown(value));
  expect_same_bits(label, expected, r);
  if ! strcmp(r.info.storage, expected.info.storage)
    error('%s: storage "%s"', label, r.info.storage);
  end
end
plain = torvak_outputs(4, 1, bar{:});
for value = {'band', 'auto', 'AUTO', '', []}
  r = torvak_outputs(4, 1, bar{:}, struct('storage', value));
  label = sprintf('default solver, storage %s', shown(value{1}));
  expect_same_bits(label, plain, r);
  expect_storage(label, r, 'band', bar{4});
end
only = 'Option storage = ''sparse'' von torvak_s gilt nur mit solver = ''lanczos''.';
invalid = 'Option storage von torvak_s hat einen ungueltigen Wert.';
% options, message
refused = {
  struct('storage', 'sparse'),                               only
  struct('storage', 'SPARSE', 'solver', 'inverse'),          only
  struct('storage', 'sparse', 'solver', ''),                 only
  struct('solver', 'inverse', 'storage', 'sparse'),          only
  lanczos('storage', 1),                                     invalid
  lanczos('storage', 2),                                     invalid
  lanczos('storage', true),                                  invalid
  lanczos('storage', 'dense'),                               invalid
  lanczos('storage', 'sparse '),                             invalid
  lanczos('storage', 'spars'),                               invalid
  lanczos('storage', {{'sparse'}}),                          invalid
  lanczos('storage', ['band'; 'band']),                      invalid
  struct('storage', 'dense'),                                invalid
};
for i = 1:rows(refused)
  [o, text] = refused{i, :};
  expect_options_error(sprintf('options %s', disp(o)), [{1}, bar, {o}], text);
end
printf('sparse storage: %d plates, cantilever, threads, density, %d refusals, %d option errors\n', ...
       rows(plates), rows(springs) + 1, rows(refused));
