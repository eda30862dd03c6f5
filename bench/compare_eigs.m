% compare_eigs: times torvak_s against Octave's eigs(K, M, k, 'sm') on three
% models (a cantilever beam, a plane frame of 160 storeys and a plate of 800
% eight-node quadrilaterals, see bench_models) for k = 10 and 20, checks that
% the frequencies agree, and optionally times a second build of the module
% beside the first and checks that both give the same bits.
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
% Printed per model and k: the time of torvak_s and of eigs, their ratio
% (torvak_s / eigs, above 1: eigs is faster), the largest relative
% difference of the frequencies, and with a second module its time as a
% multiple of the first's (above 1: the first is faster) and whether the
% results agree to the bit.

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
ks = [10 20];

% Every module in its own process.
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
                 '"bench_time_module(''%s'', ''%s'', [%s], %d)"'], octave, here, ...
                fullfile(root, 'tests', 'octave'), dirs{d}, out, num2str(ks), repeats);
  [status, text] = system(cmd);
  if status != 0
    error('compare_eigs: timing %s failed:\n%s', dirs{d}, text);
  end
  runs{d} = load(out);
  delete(out);
  printf('module %d: %s\n', d, runs{d}.module);
end

models = bench_models();
printf('\n%-22s %5s %4s %3s %6s %6s %10s %10s %8s %9s', 'model', 'n', 'hbw', 'k', ...
       'nconv', 'passes', 'torvak [s]', 'eigs [s]', 'ratio', 'freq diff');
if numel(runs) > 1
  printf(' %10s %7s %5s', 'second [s]', 'ratio', 'bits');
end
printf('\n');
worst = 0;
row = 0;
for i = 1:numel(models)
  m = models{i};
  Kf = m.K(m.free, m.free);
  Mf = m.M(m.free, m.free);
  for k = ks
    row += 1;
    best = Inf;
    for r = 1:repeats
      t0 = tic;
      lam = eigs(Kf, Mf, k, 'sm');
      best = min(best, toc(t0));
    end
    first = runs{1}.res(row);
    if ! strcmp(first.name, m.name) || first.k != k
      error('compare_eigs: results out of order at %s, k = %d', m.name, k);
    end
    ref = sqrt(sort(lam(:)))';
    nc = first.nconv;
    diff = max(abs(sort(first.omega) - ref(1:nc)) ./ ref(1:nc));
    worst = max(worst, diff);
    printf('%-22s %5d %4d %3d %6d %6d %10.3f %10.3f %8.2f %9.1e', m.name, numel(m.free), ...
           m.hbw, k, nc, first.passes, first.seconds, best, first.seconds / best, diff);
    if numel(runs) > 1
      second = runs{2}.res(row);
      same = isequal(second.nconv, first.nconv) && isequal(second.omega, first.omega) ...
             && isequal(second.modes, first.modes) && isequal(second.passes, first.passes);
      labels = {'DIFF', 'same'};
      printf(' %10.3f %7.2f %5s', second.seconds, second.seconds / first.seconds, ...
             labels{same + 1});
    end
    printf('\n');
    if nc < k
      printf('  (only %d of %d eigenpairs converged)\n', nc, k);
    end
  end
end
if worst > 1e-6
  error('compare_eigs: frequencies differ from eigs by up to %.1e', worst);
end
printf('\nfrequencies agree with eigs to %.1e (relative) at worst\n', worst);
