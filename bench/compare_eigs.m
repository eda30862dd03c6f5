% compare_eigs: times torvak_s against Octave's eigs(K, M, k, 'sm') on the
% models of bench_models (a cantilever beam, a plane frame of 160 storeys, a
% plate of 800 eight-node quadrilaterals for k = 5, 10, 20 and 50, a wall of
% 480 free DOFs for k = 50), with the default solver and with
% solver = 'lanczos', without and with renumber = true; checks that the
% frequencies agree, and optionally times a second build of the module
% (default solver) beside the first and checks that both give the same bits.
%
% Run from the project folder; the module's threads follow the process's
% affinity mask, so pin it with taskset -c to the cores it may use:
%
%   octave-cli --no-gui --norc --no-history bench/compare_eigs.m
%
% Settings, given as variables before the script runs:
%   module_dir     folder of the module to time (default build-bench, else
%                  build, of the project)
%   second_module  folder of a second module to time beside it, e.g. an
%                  older build (default none)
%   repeats        calls per measurement, the best counts (default 3)
%   ks             the mode counts (default [5 10 20 50]; a model is timed
%                  for those of its own list)
% for example:
%
%   octave-cli --no-gui --norc --no-history --eval \
%     "second_module = '/tmp/oldsrc/build'; run('bench/compare_eigs.m')"
%
% Both modules are called torvak_s.mex, so each one is timed in an
% octave-cli process of its own (bench_time_module), which checks that
% torvak_s resolves to the file of its folder and that no other module is
% mapped. K and M are assembled here, independently of torvak_s, from the
% reference element routines of tests/octave.
%
% Printed per model and k: the time of eigs; per variant of the module
% (inverse: the default solver; lanczos; lanczos with renumbering) the half
% bandwidth it worked with, its passes (block steps for Lanczos), its time,
% the ratio of its time to eigs' (above 1: eigs is faster), the largest
% relative difference of its frequencies to eigs' and, for Lanczos, the
% Sturm count (eigenvalues below the shift just above the last one
% returned); with a second module its time as a multiple of the first's
% default solver (above 1: the first is faster) and whether the results
% agree to the bit.

here = fileparts(mfilename('fullpath'));
root = fileparts(here);
addpath(here);
addpath(fullfile(root, 'tests', 'octave'));
if ! exist('module_dir', 'var') || isempty(module_dir)
  module_dir = fullfile(root, 'build-bench');
  if ! exist(fullfile(module_dir, 'torvak_s.mex'), 'file')
    module_dir = fullfile(root, 'build');
  end
end
if ! exist('second_module', 'var')
  second_module = '';
end
if ! exist('repeats', 'var')
  repeats = 3;
end
if ! exist('ks', 'var')
  ks = [5 10 20 50];
end

% Every module in its own process; the second one with the default solver
% only, which older builds take too.
octave = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
if ! exist(octave, 'file')
  octave = 'octave-cli';
end
dirs = {module_dir};
if ! isempty(second_module)
  dirs{end + 1} = second_module;
end
runs = cell(size(dirs));
for d = 1:numel(dirs)
  out = [tempname() '.mat'];
  cmd = sprintf(['"%s" --no-gui --norc --no-history --path "%s" --path "%s" --eval ' ...
                 '"bench_time_module(''%s'', ''%s'', [%s], %d, %d)"'], octave, here, ...
                fullfile(root, 'tests', 'octave'), dirs{d}, out, num2str(ks), repeats, d == 1);
  [status, text] = system(cmd);
  if status != 0
    error('compare_eigs: timing %s failed:\n%s', dirs{d}, text);
  end
  runs{d} = load(out);
  delete(out);
  printf('module %d: %s\n', d, runs{d}.module);
end

models = bench_models();
printf('\n%-20s %5s %3s %8s  %-11s %4s %6s %6s %8s %7s %9s %5s', 'model', 'n', 'k', ...
       'eigs [s]', 'variant', 'hbw', 'nconv', 'passes', 'time [s]', '/eigs', 'freq diff', ...
       'sturm');
if numel(runs) > 1
  printf(' %10s %7s %5s', 'second [s]', 'ratio', 'bits');
end
printf('\n');
% The largest frequency difference to eigs per variant; the default
% solver's stopping test (the change of the estimates) is not held to
% 1e-6 above k = 20, where slowly settling pairs stop further off.
worst = containers.Map();
row = 0;
row2 = 0;
for i = 1:numel(models)
  m = models{i};
  Kf = m.K(m.free, m.free);
  Mf = m.M(m.free, m.free);
  for k = m.ks(ismember(m.ks, ks))
    best = Inf;
    for r = 1:repeats
      t0 = tic;
      lam = eigs(Kf, Mf, k, 'sm');
      best = min(best, toc(t0));
    end
    ref = sqrt(sort(lam(:)))';
    row2 += 1;
    head = {m.name, sprintf('%d', numel(m.free)), sprintf('%d', k), sprintf('%.3f', best)};
    while row < numel(runs{1}.res) && strcmp(runs{1}.res(row + 1).name, m.name) ...
          && runs{1}.res(row + 1).k == k
      row += 1;
      first = runs{1}.res(row);
      nc = first.nconv;
      diff = max(abs(sort(first.omega) - ref(1:nc)) ./ ref(1:nc));
      held = sprintf('%s%s', first.variant, repmat(' (k > 20)', 1, ...
                     strcmp(first.variant, 'inverse') && k > 20));
      if ! isKey(worst, held)
        worst(held) = 0;
      end
      worst(held) = max(worst(held), diff);
      printf('%-20s %5s %3s %8s  %-11s %4d %6d %6d %8.3f %7.2f %9.1e %5s', head{:}, ...
             first.variant, first.hbw, nc, first.passes, first.seconds, first.seconds / best, ...
             diff, num2str(first.sturm));
      head = {'', '', '', ''};
      if numel(runs) > 1 && strcmp(first.variant, 'inverse')
        second = runs{2}.res(row2);
        if ! strcmp(second.name, m.name) || second.k != k
          error('compare_eigs: second module out of order at %s, k = %d', m.name, k);
        end
        same = isequal(second.nconv, first.nconv) && isequal(second.omega, first.omega) ...
               && isequal(second.modes, first.modes) && isequal(second.passes, first.passes);
        agree = {'DIFF', 'same'};
        printf(' %10.3f %7.2f %5s', second.seconds, second.seconds / first.seconds, ...
               agree{same + 1});
      end
      printf('\n');
      if nc < k
        printf('  (only %d of %d eigenpairs converged)\n', nc, k);
      end
    end
  end
end
if row != numel(runs{1}.res)
  error('compare_eigs: %d results of the module, %d shown', numel(runs{1}.res), row);
end
printf('\nlargest relative frequency difference to eigs:\n');
far = {};
for v = keys(worst)
  printf('  %-20s %.1e\n', v{1}, worst(v{1}));
  if worst(v{1}) > 1e-6 && isempty(strfind(v{1}, 'k > 20'))
    far{end + 1} = v{1};
  end
end
if ! isempty(far)
  error('compare_eigs: frequencies differ from eigs by more than 1e-6: %s', strjoin(far, ', '));
end
