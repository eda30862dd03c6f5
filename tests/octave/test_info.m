% The fourth output, info:
% - each status a small model reaches, with the order n, the half bandwidth,
%   the passes (as in the report line), the wall-clock durations (within
%   the call's) and the fields that belong to that status only;
% - for a refused K the row of the reduced system, the node and DOF it
%   belongs to through the supports, and the pivot, against the pivots of
%   the reference stiffness;
% - K and M of every element family against the matrices assembled here,
%   with springs and nodal masses, before the supports are removed;
% - residual against the backward error computed here from info.K, info.M;
% - outputs 1 to 3 are the bits of the call with three outputs;
% - element_type, the type code the counts select, for every element family,
%   and for a portal frame whose ep has one column too many.
1;

function [n, hbw] = sizes(args)
  % order after the supports and half bandwidth of a matrix-form call
  km = args{3};  kr = args{5};
  n = nnz(kr != 1);
  hbw = columns(kr) * (max(max(km, [], 2) - min(km, [], 2)) + 1);
end

function check_common(name, r, args, status)
  % the fields every status fills, the report lines they repeat, and the
  % refusal fields that only a refused K fills
  info = r.info;
  [n, hbw] = sizes(args);
  order = numel(args{5});
  if ! strcmp(info.status, status) || info.n != n || info.hbw != hbw
    error('%s: status %s, n %d, hbw %d; expected %s, %d, %d', name, info.status, ...
          info.n, info.hbw, status, n, hbw);
  end
  if ! isequal(size(info.residual), [1 r.nconv])
    error('%s: residual %dx%d for %d eigenpairs', name, size(info.residual), r.nconv);
  end
  if ! issparse(info.K) || ! issparse(info.M) || ! isequal(size(info.K), [order order]) ...
     || ! isequal(size(info.M), [order order])
    error('%s: K %dx%d, M %dx%d, expected sparse %dx%d', name, size(info.K), size(info.M), ...
          order, order);
  end
  line = regexp(r.report, 'Iterationen:   : *(-?\d+) Iterationen', 'tokens', 'once');
  solved = any(strcmp(status, {'converged', 'pass_limit'}));
  if solved && (isempty(line) || str2double(line{1}) != info.passes)
    error('%s: passes %d, report:\n%s', name, info.passes, r.report);
  elseif ! solved && (info.passes != 0 || ! isempty(line) || info.solve_seconds != 0)
    error('%s: passes %d, solve_seconds %g of a solution that did not end', name, ...
          info.passes, info.solve_seconds);
  end
  % wall-clock durations: each within the call's wall time, while the
  % report prints the processor time of the same phases
  phases = {'Aufbau der Matrizen K und M', 'assembly_seconds'
            'Loesen des Matrizeneigenwertproblems   ', 'solve_seconds'};
  walls = [info.assembly_seconds info.supports_seconds info.solve_seconds];
  if ! all(walls >= 0) || sum(walls) > r.seconds
    error('%s: durations %s in a call of %g s', name, mat2str(walls), r.seconds);
  end
  for t = 1:1 + solved
    if isempty(regexp(r.report, [phases{t, 1} ': *\d+\.\d Sekunden'], 'once'))
      error('%s: no duration of %s in the report:\n%s', name, phases{t, 1}, r.report);
    end
  end
  refusal = {info.row, info.node, info.dof, info.pivot};
  if any(cellfun(@isempty, refusal) == strcmp(status, 'not_positive_definite'))
    error('%s: row, node, dof, pivot = %s', name, mat2str(cell2mat(refusal)));
  end
end

function d = pivots(K, tiny)
  % the pivots of a Cholesky factorisation without row exchanges (the
  % diagonal left after eliminating the rows above), up to the first one
  % not above tiny
  d = K(1, 1);
  for j = 2:rows(K)
    if d(end) <= tiny
      break;
    end
    d(j) = K(j, j) - K(j, 1:j - 1) * (K(1:j - 1, 1:j - 1) \ K(1:j - 1, j));
  end
end

% ---- every status a small model reaches ----------------------------------
small = small_models();
[bar, mk] = deal(small.bar, small.mk);
frames = reference_models();
frame = frames{2};                          % portal frame, 4 eigenpairs
% The bar converges in 3 passes (see test_report); maxit = 3 stops the
% frame after 4, reported negated; the others end before the first pass.
% name, arguments, status, passes
statuses = {
  'converged',             {1, bar{:}, [1 1; 0 1], mk},         'converged',              3
  'pass limit',            [frame.args, {struct('maxit', 3)}],  'pass_limit',            -4
  'every DOF supported',   {1, bar{:}, [1 1; 1 1], mk},         'no_free_dof',            0
  'mechanism',             {1, bar{:}, [1 1; 0 0], mk},         'not_positive_definite',  0
  'no mass at all',        {1, bar{:}, [1 1; 0 1], zeros(2)},   'vectors_lost',           0
  'neig = 0',              {0, bar{:}, [1 1; 0 1], mk},         'no_vectors',             0
};
state = warning('off', 'all');
for i = 1:rows(statuses)
  [name, args, status, passes] = statuses{i, :};
  r = torvak_outputs(4, args{:});
  check_common(name, r, args, status);
  if r.info.passes != passes
    error('%s: passes %d, expected %d', name, r.info.passes, passes);
  end
end
warning(state);

% ---- the refused row, its node and DOF -----------------------------------
% Each mechanism has one DOF that nothing holds; the supports before it
% shift its row in the reduced system.  The row must be that DOF's place
% among the free DOFs, and the first row whose reference pivot vanishes.
line3 = {1, [0 0; 1 0; 2 0], [1 2; 2 3], [5; 5], [1 1; 0 1; 0 0], ones(3, 2)};
truss = @(xy, km, ep, e) deal(ref_truss(xy(km(e, 1), :), xy(km(e, 2), :), ep(e)), []);
member = @(xy, km, ep, e) deal(ref_frame2d(xy(km(e, 1), :), xy(km(e, 2), :), ep(e, 1), ...
                                           ep(e, 2), 0), []);
bending = @(xy, km, ep, e) ref_beam(xy(km(e, 2)) - xy(km(e, 1)), ep(e, 1), ep(e, 2), 0);
% name, arguments, node, dof, element routine for the reference K
mechanisms = {
  'bar, node 2 free across',                {1, bar{:}, [1 1; 0 0], mk},            2, 2, truss
  'bar, node 1 free across',                {1, bar{:}, [0 0; 1 1], [0.5 0; 0 0]},  1, 2, truss
  'two bars in a line, end free across',    line3,                                  3, 2, truss
  'frame, rotation of a node on no member', small.frame3,                           2, 3, member
  'beam without supports',                  small.beam,                             4, 1, bending
};
state = warning('off', 'torvak_s:noModes');
for i = 1:rows(mechanisms)
  [name, args, node, dof, element] = mechanisms{i, :};
  r = torvak_outputs(4, args{:});
  check_common(name, r, args, 'not_positive_definite');
  [xy, km, ep, kr] = args{2:5};
  [nnode, ndof] = size(kr);
  K = ref_assemble(nnode, ndof, km, @(e) element(xy, km, ep, e), [], []);
  free = find(reshape(kr', [], 1) != 1);
  tiny = 1e-10 * max(abs(diag(K)));
  d = pivots(K(free, free), tiny);
  row = find(free == (node - 1) * ndof + dof);
  if isempty(row) || find(d <= tiny, 1) != row
    error('%s: the DOF free to move is not the first refused row (pivots %s)', name, ...
          mat2str(d', 4));
  end
  if r.info.row != row || r.info.node != node || r.info.dof != dof ...
     || abs(r.info.pivot - d(row)) > tiny
    error('%s: row %d, node %d, dof %d, pivot %g; expected %d, %d, %d, %g', name, ...
          r.info.row, r.info.node, r.info.dof, r.info.pivot, row, node, dof, d(row));
  end
end
warning(state);

% ---- K, M and residuals of every element family --------------------------
% The reference matrices hold the springs and the nodal masses of supported
% DOFs too (the space frame has both at its clamped node).  The iteration
% stops when the eigenvalue estimates settle to 1e-8; their error is of the
% second order in the vectors' error, so the backward errors of the pairs
% are of the order of sqrt(1e-8).
for i = 1:numel(frames)
  m = frames{i};
  r = torvak_outputs(4, m.args{:});
  check_common(m.name, r, m.args, 'converged');
  three = torvak_outputs(3, m.args{:});
  expect_same_bits([m.name ', three outputs'], three, r);
  for f = {'K', 'M'}
    A = r.info.(f{1});  B = m.(f{1});
    if ! isequal(A, A.') || max(abs(A(:) - B(:))) > 1e-12 * max(abs(B(:)))
      error('%s: info.%s differs from the reference by %g', m.name, f{1}, max(abs(A(:) - B(:))));
    end
  end
  free = reshape(m.kr', [], 1) != 1;
  Kf = r.info.K(free, free);  Mf = r.info.M(free, free);
  for j = 1:r.nconv
    x = r.modes(free, j);  lambda = r.omega(j) ^ 2;
    ref = norm(Kf * x - lambda * Mf * x) / ((norm(Kf, 1) + lambda * norm(Mf, 1)) * norm(x));
    got = r.info.residual(j);
    if ! (got < 1e-4) || abs(got - ref) > 1e-6 * ref + 1e-15
      error('%s: residual of pair %d is %g, computed here %g', m.name, j, got, ref);
    end
  end
end

% ---- the element type ------------------------------------------------------
% Each reference model names its type code in parentheses.
for i = 1:numel(frames)
  m = frames{i};
  r = torvak_outputs(4, m.args{:});
  code = str2double(regexp(m.name, '\((\d+)\)', 'tokens', 'once'){1});
  if r.info.element_type != code
    error('%s: element_type %d', m.name, r.info.element_type);
  end
end
% A column appended to the ep of the portal frame (10020) selects the plane
% frame with line loads (20): the members keep their stiffness and lose their
% mass (M holds the nodal masses alone); no element is skipped (that warning
% is made an error here).
args = frame.args;
args{4} = [args{4}, (1:rows(args{4}))'];
state = warning();
warning('off', 'torvak_s:fewerModes');
warning('error', 'torvak_s:elementSkipped');
r = torvak_outputs(4, args{:});
warning(state);
if r.info.element_type != 20
  error('portal frame with a fourth ep column: element_type %d', r.info.element_type);
end
if ! isequal(r.info.M, sparse(diag(reshape(args{6}', [], 1))))
  error('portal frame with a fourth ep column: M is not the nodal masses alone');
end
if max(max(abs(r.info.K - frame.K))) > 1e-12 * max(abs(frame.K(:)))
  error('portal frame with a fourth ep column: K differs from the frame''s');
end
printf('info: %d statuses, %d refused rows, %d models with K, M and residuals and element types\n', ...
       rows(statuses), rows(mechanisms), numel(frames));
