% Calls of torvak_s are independent: the results depend on the arguments
% alone, whatever ran before in the process and in whichever process the
% call runs. A table of cases (every element family, both solvers, several
% threads, mass-normalised modes) is solved
% - serially, in order;
% - serially in reverse order, each case after a refused K (a mechanism)
%   and an argument error;
% - in the worker processes of the parallel package's pararrayfun (new
%   Octave sessions that the package starts, each taking several cases in
%   whatever order it gets them);
% and all three give the same bits. The workers inherit the environment: in
% the sanitizer tree they run the instrumented module under the preloaded
% runtimes. Skipped when the parallel package is missing.
1;

function args = long_beam()
  % a cantilever of 600 beam elements (type 10015), 1200 free DOFs and 10
  % vectors: more rows and vectors than one part of a solver kernel takes,
  % so that two threads share the work
  ne = 600;
  kr = zeros(ne + 1, 2);  kr(1, :) = 1;
  args = {10, linspace(0, 3, ne + 1)', [(1:ne)', (2:ne + 1)'], repmat([2 0.5], ne, 1), kr};
end

function r = solve(args)
  [r.nconv, r.omega, r.modes] = torvak_s(args{:});
end

function disturb()
  % a refused K (a free bar is a mechanism), then an argument error
  state = warning('off', 'torvak_s:noModes');
  [nconv, ~] = torvak_s(1, [0 0; 2 0], [1 2], 8, [0 0; 0 0], [1 1; 1 1], struct('report', false));
  warning(state);
  if nconv != 0
    error('the free bar gave %d eigenpairs', nconv);
  end
  try
    [~, ~] = torvak_s(1, [0 0; 2 0], [1 3], 8, [1 1; 0 1], [0 0; 0.5 0]);
  catch err
    if strcmp(err.identifier, 'torvak_s:value')
      return;
    end
    rethrow(err);
  end
  error('node 3 of a model of two nodes was accepted');
end

try
  pkg load parallel
catch
  printf('skipped: the parallel package of Octave is not installed\n');
  return;
end

quiet = struct('report', false);
cases = {};
models = reference_models();
for i = 1:numel(models)
  cases{end + 1} = [models{i}.args, {quiet}];
end
cases{end + 1} = [models{2}.args, {struct('report', false, 'solver', 'lanczos', ...
                                          'normalise', 'mass')}];
beam = long_beam();
cases{end + 1} = [beam, {struct('report', false, 'threads', 2)}];
cases{end + 1} = [beam, {struct('report', false, 'threads', 2, 'solver', 'lanczos')}];
n = numel(cases);

forward = cell(1, n);
for k = 1:n
  forward{k} = solve(cases{k});
  if forward{k}.nconv != cases{k}{1}
    error('case %d: %d of %d eigenpairs', k, forward{k}.nconv, cases{k}{1});
  end
end
for k = n:-1:1
  disturb();
  expect_same_bits(sprintf('case %d after other calls', k), forward{k}, solve(cases{k}));
end

workers = min(3, nproc());
unwind_protect
  % one job per case, handed to whichever worker is free
  [nconv, omega, modes] = pararrayfun(workers, @(k) torvak_s(cases{k}{:}), 1:n, ...
                                      'UniformOutput', false);
unwind_protect_cleanup
  % end the workers here: the package's exit handlers fault under ASan
  % when they are left to end them
  parcellfun_set_nproc(0);
end_unwind_protect
for k = 1:n
  r = struct('nconv', nconv{k}, 'omega', omega{k}, 'modes', modes{k});
  expect_same_bits(sprintf('case %d in a worker process', k), forward{k}, r);
end
printf('%d cases: the same bits in order, in reverse order after other calls and in %d worker processes\n', ...
       n, workers);
