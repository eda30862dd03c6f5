% Every returned pair is an eigenpair of the model, with both solvers.
% With massless DOFs (a singular M) the solvers run with no more vectors
% than free DOFs carry mass, and a pair whose backward error exceeds
% sqrt(tol) is dropped; each call that returns fewer pairs than asked says
% why with torvak_s:fewerModes. Checked against static condensation of the
% massless DOFs followed by dense eig: a frame with one roof mass, a
% cantilever with a tip mass, masses so small that their pairs cannot be
% resolved, and a table of random lumped frames and cantilevers.
1;

function r = call(neig, args, solver)
  lastwarn('');
  opts = struct('report', false, 'solver', solver);
  [~, r.nconv, r.omega, r.modes, r.info] = evalc('torvak_s(neig, args{:}, opts)');
  [r.warning, r.id] = lastwarn();
  r.solver = solver;
end

function check_pairs(what, r, lambda, neig)
  % the lowest min(neig, finite) pairs, in order, as backward-stable pairs,
  % and the fewerModes warning exactly when fewer than neig come back;
  % inverse iteration settles lambda's change to 1e-8, which may leave
  % 1e-7 where its estimates converge slowly
  want = min(neig, numel(lambda));
  ref = sqrt(lambda(1:want)(:));
  close = 1e-6;
  if strcmp(r.solver, 'lanczos')
    close = 1e-9;
  end
  if r.nconv != want || any(abs(r.omega(:) - ref) > close * ref)
    error('%s: omega %s, condensed eig gives %s', what, mat2str(r.omega, 8), mat2str(ref', 8));
  end
  if any(r.info.residual > sqrt(1e-8))
    error('%s: backward errors %s', what, mat2str(r.info.residual, 3));
  end
  if ! strcmp(r.info.status, 'converged')
    error('%s: status %s', what, r.info.status);
  end
  if (want < neig) != strcmp(r.id, 'torvak_s:fewerModes')
    error('%s: %d of %d pairs with the warning "%s" (%s)', what, r.nconv, neig, r.warning, r.id);
  end
end

% The frame with one roof mass has one finite eigenvalue; five were asked
% for and came back as five, one of them below the true lowest frequency.
xy = [0 0; 5 0; 10 0; 0 3; 5 3; 10 3];  km = [1 4; 2 5; 3 6; 4 5; 5 6];
ep = [repmat([1.1962e7 1.6401e9 0 0], 3, 1); repmat([1.7548e7 1.1298e9 0 0], 2, 1)];
kr = [ones(3, 3); zeros(3, 3)];  mk = zeros(6, 3);  mk(4, 1) = 20000;
frame = {xy, km, ep, kr, mk};
% A cantilever of 20 beams with one tip mass: one finite eigenvalue.
mkc = zeros(21, 2);  mkc(21, 1) = 50;
cantilever = {linspace(0, 4, 21)', [(1:20)' (2:21)'], repmat([2.1e5 0 0], 20, 1), ...
              [1 1; zeros(20, 2)], mkc};
for solver = {'inverse', 'lanczos'}
  s = solver{1};
  lambda = condensed_eig(frame);
  for neig = [1 5]
    r = call(neig, frame, s);
    check_pairs(sprintf('frame, %s, neig %d', s, neig), r, lambda, neig);
  end
  if ! strcmp(r.warning, ['torvak_s: Nur ein freier Freiheitsgrad traegt Masse; das System hat damit ' ...
                          'hoechstens ein endliches Eigenpaar (neig = 5).'])
    error('frame, %s: warning "%s"', s, r.warning);
  end
  check_pairs(sprintf('cantilever, %s', s), call(3, cantilever, s), condensed_eig(cantilever), 3);

  % Masses of 1e-20 on two more DOFs count as mass, but the pairs they
  % carry (lambda near 1e27) cannot be resolved: inverse iteration settles
  % on them, and they are dropped by their backward error; Lanczos loses
  % their directions. The warning says which.
  tiny = frame;  tiny{5}(5, 1) = 1e-20;  tiny{5}(6, 2) = 1e-20;
  r = call(3, tiny, s);
  if r.nconv < 1 || abs(r.omega(1) - sqrt(lambda(1))) > 1e-8 * sqrt(lambda(1)) ...
     || any(r.info.residual > 1e-4)
    error('tiny masses, %s: omega %s, residuals %s', s, mat2str(r.omega), mat2str(r.info.residual));
  end
  dropped = ! isempty(strfind(r.warning, 'verworfen'));
  if r.nconv < 3 && (! strcmp(r.id, 'torvak_s:fewerModes') || (strcmp(s, 'inverse') && ! dropped))
    error('tiny masses, %s: %d pairs with the warning "%s"', s, r.nconv, r.warning);
  end
end

% Free-free beams with consistent mass held by soft springs at both ends
% (a usual way to a free-free analysis): two near-rigid modes below the
% bending modes, K nearly singular. Against the dense pencil solved twice:
% as the eigenproblem of R'\M/R (K = R'R), whose rounding is n*eps of the
% largest 1/lambda, accurate for the soft modes (which K's own rounding
% moves by eps*norm(K)/norm(M)), and of L\K/L' (M = LL'),
% whose rounding is n*eps of the largest lambda, accurate for the bending
% modes; each eigenvalue is taken from the one that bounds it closer.
function [lambda, bound] = dense_pencil(K, M, neig)
  n = rows(K);
  R = chol(K);  C = (R' \ M) / R;
  mu = sort(eig((C + C') / 2), 'descend');
  L = chol(M, 'lower');  D = (L \ K) / L';
  lam_m = sort(eig((D + D') / 2));
  lam_k = 1 ./ mu;
  % a soft lambda moves with rounding of K's own scale
  bound_k = n * eps * lam_k .^ 2 * mu(1) + 100 * eps * norm(K, 1) / norm(M, 1);
  bound_m = n * eps * lam_m(end) * ones(n, 1);
  lambda = lam_m;
  bound = bound_m;
  soft = bound_k < bound_m;
  lambda(soft) = lam_k(soft);
  bound(soft) = bound_k(soft);
  lambda = lambda(1:neig);
  bound = bound(1:neig);
end

function soft_beam(what, ne, EI, mu, L, k, neig)
  xy = linspace(0, L, ne + 1)';  km = [(1:ne)' (2:ne + 1)'];  ep = repmat([EI mu], ne, 1);
  z = zeros(ne + 1, 2);  sc = z;  sc([1 end], 1) = k;
  for solver = {'inverse', 'lanczos'}
    r = call(neig, {xy, km, ep, z, z, sc}, solver{1});
    [lambda, bound] = dense_pencil(full(r.info.K), full(r.info.M), neig);
    close = 1e-6;
    if strcmp(solver{1}, 'lanczos')
      close = 1e-9;
    end
    if r.nconv != neig || any(abs(r.omega(:) .^ 2 - lambda) > close * lambda + 10 * bound) ...
       || ! strcmp(r.info.status, 'converged') || ! isempty(r.id)
      error('%s, %s: omega %s (%s, %s), dense eig gives %s', what, solver{1}, ...
            mat2str(r.omega, 6), r.info.status, r.id, mat2str(sqrt(lambda'), 6));
    end
    % The soft modes, which the dense pencil pins down loosely, against
    % inverse iteration, which solves the stored problem far closer.
    if strcmp(solver{1}, 'inverse')
      inverse = r.omega;
    elseif any(abs(r.omega - inverse) > 1e-6 * inverse)
      error('%s: lanczos gives %s, inverse %s', what, mat2str(r.omega, 10), mat2str(inverse, 10));
    end
  end
end
EI = 2.1e5;  kb = 1e-6 * EI / 27;
soft_beam('one soft beam', 1, EI, 7.85, 3, kb, 3);
soft_beam('20 soft beams', 20, EI, 7.85, 3, kb, 6);
soft_beam('60-element strip', 60, 700, 3.14, 1, 1e-3, 5);

% Springs and nodal masses from 110 down to 1e-260 (the members have no
% length and take no part): inverse iteration settled on the lowest pair
% twice. A pair that repeats an earlier one (its vector far from
% M-orthogonal to the earlier one's, whatever the eigenvalues) is not
% returned, and fewerModes says so.
xy = reshape([1.25 0.2 3 0 0.1 0 0 1.5 51], 3, 3);
ep = reshape([2.95 0.25 2 0.5 0.4 5.1644997561873213e120 1.6 36.25 0 36.25 2.5 36.25], 2, 6);
kr = reshape([0 0 1 0 0 0.02 0 0 0.03 0 0 0.04 0 0 0 0 0 0], 3, 6);
mk = reshape([0 1 0.2 0 110 0.09999998626299203 0 42 1.5 0 0.025 5.5329057187477891e-222 ...
              0 0.02 0.4 0 0.03 2.6461938652427646e-260], 3, 6);
sc = reshape([2.75 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 6.5 2.5 2.5 2.5 2.5 2.5], 3, 6);
warning('off', 'torvak_s:elementSkipped');
r = call(16, {xy, [1 1; 1 1], ep, kr, mk, sc}, 'inverse');
warning('on', 'torvak_s:elementSkipped');
K = full(r.info.K);  M = full(r.info.M);  free = find(reshape(kr', [], 1) != 1);
X = r.modes(free, :);  C = X' * M(free, free) * X;  d = sqrt(diag(C));
C = abs(C ./ (d * d'));
same = C > 0.5 & ! eye(r.nconv);
if any(same(:)) || r.nconv < 1 || ! strcmp(r.id, 'torvak_s:fewerModes')
  error('masses over decades: %d pairs, omega %s, a pair repeated: %d (%s)', r.nconv, ...
        mat2str(r.omega, 6), any(same(:)), r.id);
end

% Random lumped frames and cantilevers, neig around the number of finite
% eigenvalues, both solvers.
models = lumped_models(40, 19);
for c = 1:numel(models)
  m = models{c};
  for solver = {'inverse', 'lanczos'}
    check_pairs(sprintf('lumped model %d, %s, neig %d', c, solver{1}, m.neig), ...
                call(m.neig, m.args, solver{1}), m.lambda, m.neig);
  end
end
printf('true pairs: singular M, tiny masses and %d random lumped models, both solvers\n', numel(models));

