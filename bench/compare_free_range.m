% compare_free_range: times the options range and free of torvak_s against
% Octave's eigs on the same pencil (info.K, info.M without the supported
% DOFs), best of repeats calls each:
%   window  a clamped quad8 plate of storage_models: range around the frequency of mode centre, wide
%           enough for about 30 modes, against eigs(K, M, 30, sigma) at
%           the window's centre (sigma = its mid frequency squared);
%   free    the same plate held nowhere: free = true for k modes against
%           eigs(K, M, k, -small) (small: 1e-6 of the first elastic
%           eigenvalue).
% Printed: free DOFs, the seconds of each, their ratio and the largest
% relative difference of each frequency of torvak_s (within the span of
% eigs' ones) to the nearest of eigs'.
%
%   taskset -c 3 octave-cli --no-gui --norc --no-history bench/compare_free_range.m
%
% Settings, as variables before the script runs: module_dir (default
% build), model (storage_models name, default plate), centre (default
% mode 100), k (default 20), repeats (default 3), storage (default
% 'sparse').

here = fileparts(mfilename('fullpath'));
addpath(here);
defaults = struct('module_dir', fullfile(fileparts(here), 'build'), 'model', 'plate', ...
                  'centre', 100, 'k', 20, 'repeats', 3, 'storage', 'sparse');
for [v, name] = defaults
  if ! exist(name, 'var') || isempty(eval(name))
    eval(sprintf('%s = v;', name));
  end
end
addpath(module_dir);

function [best, out] = best_of(repeats, f)
  best = Inf;
  for i = 1:repeats
    t = tic();  out = f();  best = min(best, toc(t));
  end
end

function [omega, info] = solve(neig, args, o)
  % torvak_s's frequencies and info, its warnings silenced
  state = warning('off', 'all');
  [~, omega, ~, info] = torvak_s(neig, args{:}, o);
  warning(state);
end

m = storage_models(model);
args = {m.xy, m.km, m.ep, m.kr, m.mk};
o = struct('report', false, 'solver', 'lanczos', 'storage', storage);
[~, info] = solve(1, args, o);
free = reshape(m.kr', [], 1) != 1;
K = info.K(free, free);  M = info.M(free, free);
% the window: 30 modes around mode centre, its ends between modes
wref = solve(centre + 16, args, o);
range = [sqrt(wref(centre - 15) * wref(centre - 14)), sqrt(wref(centre + 15) * wref(centre + 16))];
ow = setfield(o, 'range', range);
[t_range, r] = best_of(repeats, @() solve(30, args, ow));
sigma = mean(range) ^ 2;
[t_eigs, d] = best_of(repeats, @() sort(eigs(K, M, 30, sigma)));
% eigs' 30 nearest to sigma need not be the window's 30: compare where both reach
shared = r(r >= sqrt(d(1)) * (1 - 1e-8) & r <= sqrt(d(end)) * (1 + 1e-8))(:);
printf('window %s, %d DOFs: torvak_s %.2f s, eigs %.2f s, ratio %.2f, max rel. diff %.1e\n', ...
       mat2str(range, 5), nnz(free), t_range, t_eigs, t_range / t_eigs, ...
       max(min(abs(shared - sqrt(d(:))'), [], 2) ./ shared));
% free: the plate held nowhere
kr = zeros(size(m.kr));
args = {m.xy, m.km, m.ep, kr, m.mk};
of = setfield(o, 'free', true);
[t_free, r] = best_of(repeats, @() solve(k, args, of));
[~, info] = solve(1, args, o);
small = 1e-6 * r(4) ^ 2;
[t_eigs, d] = best_of(repeats, @() sort(eigs(info.K, info.M, k, -small)));
d = sqrt(max(d(:), 0))';
printf('free, %d DOFs, k %d: torvak_s %.2f s, eigs %.2f s, ratio %.2f, max rel. diff %.1e (elastic)\n', ...
       rows(info.K), k, t_free, t_eigs, t_free / t_eigs, max(abs(r(4:end) - d(4:end)) ./ d(4:end)));
