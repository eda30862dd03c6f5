% compare_storage: times the Lanczos solver with band and with sparse
% storage against Octave's eigs(K, M, k, 'sm') on the models of
% storage_models, and checks the frequencies and the Sturm count.
%
% Run from the project folder, pinned to one core for the one-core figures:
%
%   taskset -c 2 octave-cli --no-gui --norc --no-history bench/compare_storage.m
%
% Settings, given as variables before the script runs:
%   module_dir  folder of the module (default build)
%   models      cell of storage_models names (default square, plate,
%               random, building, cantilever, frame)
%   ks          mode counts (default 10)
%   repeats     calls per measurement, the best counts (default 3; 1 for
%               models above 200 000 DOFs)
%   storages    the storages to time (default {'auto', 'band', 'sparse'});
%               the band is skipped where its factor would exceed 4e8
%               entries (3.2 GB)
%
% Printed per model and k: free DOFs, the band's half bandwidth, per storage
% its time, the ratio to eigs' time (below 1: torvak_s is faster), the
% factor's entries, the largest relative difference of the frequencies to
% eigs' and whether the Sturm count equals the pairs returned; then eigs'
% time. K and M for eigs are torvak_s's own (info.K, info.M without the
% supported DOFs), so both solve the same pencil.

here = fileparts(mfilename('fullpath'));
root = fileparts(here);
addpath(here);
if ! exist('module_dir', 'var') || isempty(module_dir)
  module_dir = fullfile(root, 'build');
end
addpath(module_dir);
if ! exist('models', 'var') || isempty(models)
  models = {'square', 'plate', 'random', 'building', 'cantilever', 'frame'};
end
if ! exist('ks', 'var') || isempty(ks)
  ks = 10;
end
if ! exist('repeats', 'var') || isempty(repeats)
  repeats = 3;
end
if ! exist('storages', 'var') || isempty(storages)
  storages = {'auto', 'band', 'sparse'};
end

for i = 1:numel(models)
  m = storage_models(models{i});
  o = m.opts;  o.solver = 'lanczos';  o.report = 0;  o.storage = 'sparse';
  [~, ~, ~, info] = torvak_s(0, m.xy, m.km, m.ep, m.kr, m.mk, o);
  free = find(reshape(m.kr', [], 1) != 1);
  K = info.K(free, free);  M = info.M(free, free);
  n = numel(free);  hbw = info.hbw;
  clear info;
  reps = repeats;
  if n > 200000
    reps = 1;
  end
  for k = ks
    te = inf;
    for r = 1:reps
      tic;  [~, D] = eigs(K, M, k, 'sm');  te = min(te, toc);
    end
    we = sort(sqrt(diag(D)))';
    printf('%-10s k %3d  n %7d  hbw %6d  eigs %8.2f s\n', models{i}, k, n, hbw, te);
    for s = storages
      if strcmp(s{1}, 'band') && n * hbw > 4e8
        continue;
      end
      o.storage = s{1};
      % Timed with the outputs eigs gives (frequencies and modes); info, which
      % copies K and M out, comes from one more call.
      t = inf;
      for r = 1:reps
        tic;  [nconv, w, V] = torvak_s(k, m.xy, m.km, m.ep, m.kr, m.mk, o);  t = min(t, toc);
      end
      clear V;
      [nconv, w, ~, info] = torvak_s(k, m.xy, m.km, m.ep, m.kr, m.mk, o);
      err = max(abs(w - we(1:nconv)) ./ we(1:nconv));
      printf('    %-6s (%s) %8.2f s  ratio %5.2f  entries %10.4g  max rel diff %8.2g  sturm %d/%d %s\n', ...
             s{1}, info.storage, t, t / te, info.factor_entries, err, info.sturm, nconv, info.status);
    end
  end
end
