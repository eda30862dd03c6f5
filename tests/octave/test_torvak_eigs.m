% torvak_eigs, the solver for a caller's own K and M, end to end:
% - random sparse positive definite pencils (M sparse, diagonal or full)
%   against dense eig and against eigs(K, M, k, 'sm'): eigenvalues to
%   1e-10 (relative), the vectors up to their sign, of unit length or
%   M-normalised, backward errors computed here, the Sturm count equal to
%   nconv;
% - a plate of eight-node quadrilaterals from torvak_s: its info.K and
%   info.M on the free DOFs against torvak_s's own frequencies and eigs;
% - full and sparse inputs, and inputs of other classes, give the same
%   bits; storage 'band' and 'sparse' agree to 1e-10; the same bits on 1, 2
%   and 8 threads;
% - a singular M (rows without mass, and of low rank): only its finite
%   pairs, with the warning; k = 0 and k above the order; a refused K;
% - every error identifier, Ctrl-C included.
1;

function [K, M] = random_pencil(n, share, seed)
  % K sparse symmetric with about share of its entries set, made positive
  % definite by a dominant diagonal; M the same, less dense, heavier on its
  % diagonal.
  rand('state', seed);
  A = sprandsym(n, share);
  K = A + spdiags(sum(abs(A), 2) + 0.5 + rand(n, 1), 0, n, n);
  B = sprandsym(n, share / 2);
  M = B + spdiags(sum(abs(B), 2) + 1 + rand(n, 1), 0, n, n);
end

function e = backward_errors(K, M, lambda, V)
  % norm(K*x - lambda*M*x) / ((norm(K, 1) + lambda*norm(M, 1))*norm(x))
  e = zeros(numel(lambda), 1);
  for j = 1:numel(lambda)
    x = V(:, j);
    e(j) = norm(K * x - lambda(j) * (M * x)) / ((norm(K, 1) + lambda(j) * norm(M, 1)) * norm(x));
  end
end

function check_pairs(what, K, M, k, lambda, V, info, mass)
  % The pairs against dense eig: eigenvalues, vectors up to sign, their
  % scaling, backward errors, the Sturm count and the status.
  [X, D] = eig(full(K), full(M));
  [ref, order] = sort(diag(D));
  X = X(:, order);
  assert(numel(lambda) == k && columns(V) == k, '%s: %d pairs, not %d', what, numel(lambda), k);
  assert(iscolumn(lambda) && issorted(lambda), '%s: lambda not an ascending column', what);
  err = max(abs(lambda - ref(1:k)) ./ ref(1:k));
  assert(err < 1e-10, '%s: eigenvalues off eig by %g', what, err);
  for j = 1:k
    cosine = abs(X(:, j)' * M * V(:, j)) / sqrt((X(:, j)' * M * X(:, j)) * (V(:, j)' * M * V(:, j)));
    assert(abs(cosine - 1) < 1e-8, '%s: vector %d off eig''s (cosine %g)', what, j, cosine);
    if mass
      scale = V(:, j)' * M * V(:, j);
    else
      scale = norm(V(:, j))^2;
    end
    assert(abs(scale - 1) < 1e-12, '%s: vector %d scaled to %g', what, j, scale);
  end
  e = backward_errors(K, M, lambda, V);
  assert(all(e <= 1e-8), '%s: backward error %g', what, max(e));
  assert(isequal(size(info.residual), [k 1]) && all(info.residual <= 1e-8), ...
         '%s: info.residual', what);
  assert(strcmp(info.status, 'converged'), '%s: status %s', what, info.status);
  assert(info.sturm == k, '%s: Sturm count %d for %d pairs', what, info.sturm, k);
  assert(info.n == rows(K) && info.passes > 0 && info.threads >= 1, '%s: info', what);
end

function [K, M, omega] = plate_model()
  % 24 x 8 eight-node quadrilaterals (type 1416) on 2.4 m x 0.8 m, steel
  % 0.01 m thick, clamped at x = 0, lumped element masses; its K and M on
  % the free DOFs from torvak_s, and torvak_s's own frequencies by its
  % Lanczos solver.
  [xy, km] = hand_mesh('quad8', 24, 8, 2.4, 0.8);
  ep = repmat([0.01 210e9 0.3], rows(km), 1);
  kr = zeros(rows(xy), 2);  kr(xy(:, 1) == 0, :) = 1;
  opts = struct('solver', 'lanczos', 'report', false, 'density', 7850 * 0.01, ...
                'mass', 'lumped');
  [~, omega, ~, info] = torvak_s(12, xy, km, ep, kr, opts);
  free = find(reshape(kr', [], 1) != 1);
  K = info.K(free, free);
  M = info.M(free, free);
end

function four_outputs(K, M)
  [a, b, c, d] = torvak_eigs(K, M, 2);
end

function [lambda, V, info, w, id] = eigs_warning(varargin)
  % torvak_eigs(varargin{:}) and the last warning it raised ('' when none).
  lastwarn('', '');
  [lambda, V, info] = torvak_eigs(varargin{:});
  [w, id] = lastwarn();
end

% ---- a module built without CHOLMOD ----------------------------------------
% Sparse storage is a clear error there, and 'auto' solves on the band; the
% rest of this test asks for sparse storage.
try
  torvak_eigs(speye(3), speye(3), 1, struct('storage', 'sparse'));
catch err
  if isempty(strfind(err.message, 'CHOLMOD'))
    rethrow(err);
  end
  assert(strcmp(err.identifier, 'torvak_eigs:options'), 'without CHOLMOD: %s', err.identifier);
  [K, M] = random_pencil(40, 1, 3);
  [lambda, V, info] = torvak_eigs(K, M, 4);
  assert(strcmp(info.storage, 'band') && numel(lambda) == 4 && info.sturm == 4, ...
         'without CHOLMOD, auto: %s, %d pairs', info.storage, numel(lambda));
  printf('torvak_eigs: built without CHOLMOD, the band stays\n');
  return;
end

% ---- random pencils against eig and eigs ---------------------------------

for c = {{'sparse M', 120, 0.05, 11, 8}, {'diagonal M', 90, 0.08, 12, 6}, ...
         {'full M', 60, 0.1, 13, 10}}
  [what, n, share, seed, k] = c{1}{:};
  [K, M] = random_pencil(n, share, seed);
  switch what
    case 'diagonal M'
      M = spdiags(full(diag(M)), 0, n, n);
    case 'full M'
      M = full(M);
  end
  for mass = [0 1]
    opts = struct();
    if mass
      opts.normalise = 'mass';
    end
    [lambda, V, info] = torvak_eigs(K, M, k, opts);
    check_pairs(sprintf('%s, normalise %d', what, mass), K, M, k, lambda, V, info, mass);
  end
  d = sort(eigs(sparse(K), sparse(M), k, 'sm'));
  err = max(abs(lambda - d) ./ d);
  assert(err < 1e-10, '%s: off eigs by %g', what, err);
end

% ---- a model of torvak_s ----------------------------------------------------

[K, M, omega] = plate_model();
[lambda, V, info] = torvak_eigs(K, M, 12);
assert(strcmp(info.storage, 'sparse') && info.factor_entries > nnz(triu(K)), 'plate: storage');
assert(info.sturm == 12, 'plate: Sturm count %d', info.sturm);
err = max(abs(sqrt(lambda') - omega) ./ omega);
assert(err < 1e-10, 'plate: off torvak_s by %g', err);
d = sort(eigs(K, M, 12, 'sm'));
err = max(abs(lambda - d) ./ d);
assert(err < 1e-10, 'plate: off eigs by %g', err);
e = backward_errors(K, M, lambda, V);
assert(all(e <= 1e-8), 'plate: backward error %g', max(e));

% Band storage of the same numbering agrees to rounding.
[lb, Vb, ib] = torvak_eigs(K, M, 12, struct('storage', 'band'));
assert(strcmp(ib.storage, 'band') && ib.sturm == 12, 'plate: band storage');
err = max(abs(lb - lambda) ./ lambda);
assert(err < 1e-10, 'plate: band against sparse %g', err);
assert(all(abs(abs(sum(Vb .* V)) - 1) < 1e-8), 'plate: band vectors against sparse');

% The same bits on every thread count, in either storage.
for storage = {'sparse', 'band'}
  [l1, V1] = torvak_eigs(K, M, 12, struct('storage', storage{1}, 'threads', 1));
  for threads = [2 8]
    [lt, Vt, it] = torvak_eigs(K, M, 12, struct('storage', storage{1}, 'threads', threads));
    assert(isequal(lt, l1) && isequal(Vt, V1), '%s, %d threads: other bits', storage{1}, threads);
    assert(it.threads <= threads, '%s: info.threads %d', storage{1}, it.threads);
  end
end

% ---- inputs in every form give the same bits --------------------------------

[K, M] = random_pencil(40, 0.1, 21);
[l0, V0, i0] = torvak_eigs(K, M, 5);
Ki = round(full(K) * 100);
[li, Vi] = torvak_eigs(sparse(Ki), speye(40), 4);
for c = {{full(K), M}, {K, full(M)}, {full(K), full(M)}, {K, complex(M, 0)}}
  [l, V, i] = torvak_eigs(c{1}{1}, c{1}{2}, 5);
  assert(isequal(l, l0) && isequal(V, V0) && isequal(i.residual, i0.residual), ...
         'full and sparse inputs: other bits');
end
for c = {{int32(Ki), speye(40)}, {Ki, logical(speye(40))}, {single(Ki), eye(40, 'single')}, ...
         {Ki, int8(eye(40))}}
  [l, V] = torvak_eigs(c{1}{1}, c{1}{2}, 4);
  assert(isequal(l, li) && isequal(V, Vi), 'classes %s, %s: other bits', ...
         class(c{1}{1}), class(c{1}{2}));
end
% k of another class, and an options struct with empty values.
[l, V] = torvak_eigs(K, M, int8(5), struct('tol', [], 'storage', ''));
assert(isequal(l, l0) && isequal(V, V0), 'k as int8: other bits');

% ---- singular M, k = 0, k above the order, a refused K -----------------------

[K, M] = random_pencil(30, 0.15, 31);
d = full(diag(M));
d([2 9 17 30]) = 0;
Md = spdiags(d, 0, 30, 30);
[lambda, V, info, w, id] = eigs_warning(K, Md, 29);
assert(strcmp(id, 'torvak_eigs:fewerModes') && ~isempty(strfind(w, 'Nur 26 der 30')), ...
       'zero masses: warning "%s" (%s)', w, id);
mu = eig(full(Md), full(K));                 % M x = mu K x, mu = 0 on M's null space
ref = sort(1 ./ mu(mu > 1e-12 * max(mu)));
assert(numel(lambda) == 26 && max(abs(lambda - ref) ./ ref) < 1e-9, 'zero masses: pairs');
assert(info.sturm == 26, 'zero masses: Sturm count');

u = (1:30)' / 30;  v = cos(1:30)';
Mr = u * u' + v * v';                        % rank 2, positive diagonal
[lambda, V, info, w, id] = eigs_warning(K, Mr, 5);
assert(strcmp(id, 'torvak_eigs:fewerModes'), 'rank 2: warning "%s" (%s)', w, id);
mu = sort(eig(Mr, full(K)), 'descend');
assert(numel(lambda) == 2 && max(abs(lambda - 1 ./ mu(1:2)) .* mu(1:2)) < 1e-9, 'rank 2: pairs');
e = backward_errors(K, Mr, lambda, V);
assert(all(e <= 1e-8), 'rank 2: backward error %g', max(e));

[lambda, V, info, w] = eigs_warning(K, M, 0);
assert(isequal(size(lambda), [0 1]) && isequal(size(V), [30 0]) && ...
       strcmp(info.status, 'no_vectors') && isempty(w), 'k = 0');
[lambda, V, info, w, id] = eigs_warning(K, M, 50);
assert(strcmp(id, 'torvak_eigs:fewerModes') && ~isempty(strfind(w, 'Ordnung 30')), ...
       'k above the order: warning "%s"', w);
ref = sort(eig(full(K), full(M)));
assert(numel(lambda) == 30 && max(abs(lambda - ref) ./ ref) < 1e-10, 'k above the order');

Kr = K;  Kr(7, 7) = -Kr(7, 7);
for storage = {'sparse', 'band'}
  [lambda, V, info, w, id] = eigs_warning(Kr, M, 3, struct('storage', storage{1}));
  assert(strcmp(id, 'torvak_eigs:noModes') && ~isempty(strfind(w, 'Zeile 7 von K')), ...
         'refused K: warning "%s"', w);
  assert(isempty(lambda) && strcmp(info.status, 'not_positive_definite') && ...
         info.row == 7 && info.pivot < 0, 'refused K (%s)', storage{1});
end

% ---- errors ---------------------------------------------------------------------

[K, M] = random_pencil(6, 0.3, 41);
Ka = full(K);  Ka(1, 2) = Ka(1, 2) + 1e-6;
Mn = M;  Mn(3, 3) = -1;
expect_error('torvak_eigs:nargout', @four_outputs, K, M);
expect_error('torvak_eigs:nargin', @torvak_eigs, K, M);
expect_error('torvak_eigs:nargin', @torvak_eigs, K, M, struct());
expect_error('torvak_eigs:nargin', @torvak_eigs, K, M, 2, 3);
expect_error('torvak_eigs:notNumeric', @torvak_eigs, {K}, M, 2);
expect_error('torvak_eigs:notNumeric', @torvak_eigs, K, 'M', 2);
expect_error('torvak_eigs:notNumeric', @torvak_eigs, K, M + 1i * speye(6), 2);
expect_error('torvak_eigs:size', @torvak_eigs, K(:, 1:5), M, 2);
expect_error('torvak_eigs:size', @torvak_eigs, [], [], 0);
expect_error('torvak_eigs:size', @torvak_eigs, K, M(1:5, 1:5), 2);
expect_error('torvak_eigs:value', @torvak_eigs, K, M, 2.5);
expect_error('torvak_eigs:value', @torvak_eigs, K, M, -1);
expect_error('torvak_eigs:value', @torvak_eigs, K, M, [1 2]);
expect_error('torvak_eigs:value', @torvak_eigs, K, M, NaN);
Kn = K;  Kn(2, 2) = NaN;
expect_error('torvak_eigs:value', @torvak_eigs, Kn, M, 2);
expect_error('torvak_eigs:value', @torvak_eigs, K, full(M) + diag([0 0 Inf 0 0 0]), 2);
expect_error('torvak_eigs:value', @torvak_eigs, K, Mn, 2);
expect_error('torvak_eigs:notSymmetric', @torvak_eigs, Ka, M, 2);
expect_error('torvak_eigs:notSymmetric', @torvak_eigs, K, triu(M), 2);
expect_error('torvak_eigs:options', @torvak_eigs, K, M, 2, struct('report', false));
expect_error('torvak_eigs:options', @torvak_eigs, K, M, 2, struct('tol', 1));
expect_error('torvak_eigs:options', @torvak_eigs, K, M, 2, struct('storage', 'dense'));
expect_error('torvak_eigs:options', @torvak_eigs, K, M, 2, struct('threads', 0));
% A mode block beyond the address space (5e6 x 5e6 doubles).
n = 5e6;
expect_error('torvak_eigs:noMemory', @torvak_eigs, speye(n), speye(n), n);
% The message names the first asymmetric pair and the tolerance.
try
  torvak_eigs(Ka, M, 2);
catch err
  assert(~isempty(strfind(err.message, 'K(1,2)')) && ~isempty(strfind(err.message, '1e-12')), ...
         'asymmetry message: %s', err.message);
end

% Ctrl-C: SIGINT from a background shell once a long call has begun.
nx = 200;
e = ones(nx, 1);
T = spdiags([-e 2 * e -e], -1:1, nx, nx);
L = kron(speye(nx), T) + kron(T, speye(nx));
marker = [tempname() '.started'];
system(sprintf('(while [ ! -e %s ]; do sleep 0.05; done; sleep 0.5; kill -INT %d) &', ...
               marker, getpid()));
fclose(fopen(marker, 'w'));
started = tic();
try
  torvak_eigs(L, speye(nx * nx), 200);
  error('test_torvak_eigs: the call ran to its end (%.1f s) before the interrupt', toc(started));
catch err
  delete(marker);
  assert(strcmp(err.identifier, 'torvak_eigs:interrupted'), 'Ctrl-C: %s (%s)', err.message, ...
         err.identifier);
end
% The session goes on, and so does the module.
[lambda, V] = torvak_eigs(K, M, 2);
assert(numel(lambda) == 2, 'a call after the interrupt');

printf('torvak_eigs: all checks passed\n');
