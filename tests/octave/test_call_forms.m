% The ways of calling torvak_s on one model give the same bits, and the
% calls that cannot yield a full set of eigenpairs end without an error:
% - the matrix form and the counts form (with matrices, row vectors or
%   column vectors) give identical outputs and the same report;
% - two outputs give the same count and frequencies as three;
% - the same call repeated, with another model in between, gives the same bits;
% - a mechanism, every DOF supported and neig = 0 return 0 eigenpairs and
%   empty outputs;
% - more wanted eigenpairs than free DOFs return the free ones.
1;

function r = call(nout, args)
  % the outputs as a struct, the report with its durations masked
  if nout == 2
    r.report = evalc('[r.nconv, r.omega] = torvak_s(args{:});');
  else
    r.report = evalc('[r.nconv, r.omega, r.modes] = torvak_s(args{:});');
  end
  r.report = regexprep(r.report, ':[ 0-9.]{8} Sekunden', ':<time> Sekunden');
end

function same(what, a, b)
  % a and b agree in every field they share, to the bit
  for f = intersect(fieldnames(a), fieldnames(b))'
    if ! isequal(size(a.(f{1})), size(b.(f{1}))) || ! isequal(a.(f{1}), b.(f{1}))
      error('%s: %s differs\n  %s\n  %s', what, f{1}, mat2str(a.(f{1}), 17), ...
            mat2str(b.(f{1}), 17));
    end
  end
end

function v = row(X)
  v = reshape(X', 1, []);      % node by node, element by element
end

% An L-shaped plane frame with consistent mass (type 10020): nodal masses,
% springs at the roller end; five nodes of three DOFs, so that a transposed
% or misread matrix changes the model.
xy = [0 0; 0 1.2; 0 2.5; 1.1 2.5; 2.3 2.2];
km = [1 2; 2 3; 3 4; 4 5];
ep = [2 300 1.0; 2.5 320 1.1; 4 400 1.3; 3 350 0.9];
kr = [1 1 1; 0 0 0; 0 0 0; 0 0 0; 0 1 0];
mk = [0 0 0; 0.5 0.6 0.01; 0.4 0.5 0.02; 0.7 0.3 0.01; 0.2 0.2 0];
sc = [0 0 0; 0 0 0; 0 0 0; 0 0 0; 40 0 3];
neig = 3;
counts = {2, 3, 2, 3, 4, 5};
ref = call(3, {neig, xy, km, ep, kr, mk, sc});

% The reference call itself against eig on the matrices assembled here.
[K, M] = ref_assemble(5, 3, km, @(e) ref_frame2d(xy(km(e, 1), :), xy(km(e, 2), :), ...
                                                 ep(e, 1), ep(e, 2), ep(e, 3)), mk, sc);
check_modes('L frame', ref.nconv, ref.omega, ref.modes, K, M, kr, 1e-7, 1e-3);

forms = {
  'counts form, matrices',       [{neig}, counts, {xy, km, ep, kr, mk, sc}]
  'counts form, row vectors',    [{neig}, counts, cellfun(@row, {xy, km, ep, kr, mk, sc}, 'UniformOutput', false)]
  'counts form, column vectors', [{neig}, counts, cellfun(@(X) row(X)', {xy, km, ep, kr, mk, sc}, 'UniformOutput', false)]
};
for i = 1:rows(forms)
  same(forms{i, 1}, ref, call(3, forms{i, 2}));
end

same('two outputs', ref, call(2, {neig, xy, km, ep, kr, mk, sc}));

% Repeated call; the chain in between leaves nothing that changes it.
call(3, {4, [(0:4)', zeros(5, 1)], [1 2; 2 3; 3 4; 4 5], ones(4, 1), ...
         [1 1; 0 1; 0 1; 0 1; 1 1], [0 0; 1 0; 1 0; 1 0; 0 0]});
same('repeated call', ref, call(3, {neig, xy, km, ep, kr, mk, sc}));

% Absent mk and sc are zero: the frame's own mass alone.
bare = call(3, {neig, xy, km, ep, kr});
if bare.nconv != neig
  error('frame without mk, sc: %d eigenpairs, wanted %d', bare.nconv, neig);
end
same('mk, sc absent or zero', bare, call(3, {neig, xy, km, ep, kr, zeros(5, 3), zeros(5, 3)}));

% Calls that return no eigenpair.  For a mechanism the reference stiffness
% with the supports removed must be singular, as a check of the model.
bar = @(e) deal(ref_truss([0 0], [2 0], 8), []);
rxy = [0 0; 1.0 0.35; 1.6 1.2; 0.6 0.85];       % parallelogram, no diagonal
rkm = [1 2; 2 3; 3 4; 4 1];
rhombus = @(e) deal(ref_truss(rxy(rkm(e, 1), :), rxy(rkm(e, 2), :), 50), []);
bxy = [0; 0.8; 1.5; 2.5];
beam = @(e) ref_beam(bxy(e + 1) - bxy(e), 2, 1, 0);
none = {
  'bar free to swing',      {1, [0 0; 2 0], [1 2], 8, [1 1; 0 0], [0 0; 0.5 0.5]}, bar, 2
  'rhombus of four bars',   {2, rxy, rkm, 50 * ones(4, 1), [1 1; 0 1; 0 0; 0 0], ones(4, 2)}, rhombus, 4
  'beam without supports',  {2, bxy, [1 2; 2 3; 3 4], repmat([2 1], 3, 1), zeros(4, 2)}, beam, 4
  'every DOF supported',    {2, xy, km, ep, ones(5, 3), mk, sc}, [], 5
  'neig = 0',               {0, xy, km, ep, kr, mk, sc}, [], 5
};
for i = 1:rows(none)
  [name, args, element, nnode] = none{i, :};
  if ! isempty(element)
    [nk, ndof] = size(args{5});
    Kr = ref_assemble(nk, ndof, args{3}, element, [], []);
    free = reshape(args{5}', [], 1) != 1;
    e = eig(Kr(free, free));
    if min(e) > 1e-12 * max(e)
      error('%s: not a mechanism, stiffness eigenvalues %s', name, mat2str(e', 4));
    end
  end
  try
    r = call(3, args);
  catch err
    error('%s: raised "%s"', name, err.message);
  end
  n = nnode * columns(args{5});
  if r.nconv != 0 || ! isequal(size(r.omega), [1 0]) || ! isequal(size(r.modes), [n 0])
    error('%s: nconv = %g, omega %dx%d, modes %dx%d; expected 0, 1x0, %dx0', ...
          name, r.nconv, size(r.omega), size(r.modes), n);
  end
end

% The chain of three unit masses between four unit springs has order 3:
% K = [2 -1 0; -1 2 -1; 0 -1 2], M = I, eigenvalues 2 - 2cos(k·pi/4) with
% modes sin(j·k·pi/4).  Asking for four or five pairs returns those three,
% found by a block of three vectors as with neig = 3, so to the solver's
% tolerance (1e-8 on the eigenvalues, about its root on the modes).
k = 1:3;
w_chain = sqrt(2 - 2 * cos(k * pi / 4));
x_chain = zeros(10, 3);
x_chain([3 5 7], :) = sin((1:3)' * k * pi / 4) / sqrt(2);
for want = [4 5]
  r = call(3, {want, [(0:4)', zeros(5, 1)], [1 2; 2 3; 3 4; 4 5], ones(4, 1), ...
               [1 1; 0 1; 0 1; 0 1; 1 1], [0 0; 1 0; 1 0; 1 0; 0 0]});
  if r.nconv != 3 || ! isequal(size(r.omega), [1 3]) || ! isequal(size(r.modes), [10 3])
    error('chain, %d wanted: nconv = %g, omega %s, modes %dx%d', want, r.nconv, ...
          mat2str(r.omega), size(r.modes));
  end
  if any(abs(r.omega - w_chain) > 1e-8 * w_chain)
    error('chain, %d wanted: omega = %s, expected %s', want, mat2str(r.omega, 15), ...
          mat2str(w_chain, 15));
  end
  d = r.modes - x_chain .* sign(sum(r.modes .* x_chain));
  if max(abs(d(:))) > 1e-4 || any(r.modes([1 2 4 6 8 9 10], :)(:) != 0)
    error('chain, %d wanted: modes %s, expected %s up to sign', want, ...
          mat2str(r.modes, 6), mat2str(x_chain, 6));
  end
end
% One free DOF (the bar of length 2, EA = 8, mass 0.5) asked for three
% pairs: the problem has one, sqrt(EA/(L*m)) = 2*sqrt(2), and only it comes back.
r = call(3, {3, [0 0; 2 0], [1 2], 8, [1 1; 0 1], [0 0; 0.5 0]});
if r.nconv != 1 || abs(r.omega - 2 * sqrt(2)) > 1e-12 || ! isequal(r.modes, [0; 0; 1; 0])
  error('bar, 3 wanted: nconv = %g, omega %s, modes %s', r.nconv, mat2str(r.omega, 15), ...
        mat2str(r.modes));
end
printf('call forms: %d forms alike, %d calls without eigenpairs, surplus eigenpairs dropped\n', ...
       rows(forms) + 1, rows(none));
