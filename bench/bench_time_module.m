function bench_time_module(module_dir, outfile, ks, repeats, with_lanczos)
% Times the module torvak_s.mex of the folder module_dir on the models of
% bench_models for every k of ks (those of each model's own list) and every
% variant, the best of repeats calls each, and saves the results to
% outfile: per model, k and variant the seconds, the pass count of the
% report (block steps for Lanczos), nconv, omega and modes, the half
% bandwidth and the Sturm count of the analysis (info, from one more call
% outside the timing, since the fourth output costs time of its own), plus
% the module file that ran.
%   with_lanczos  false (default): the default solver only, which any build
%                 of the module takes; true: also solver = 'lanczos',
%                 without and with renumber = true
% compare_eigs runs it in a process of its own for every module, since two
% builds share the name torvak_s.mex.
  variants = {struct()};
  labels = {'inverse'};
  if nargin > 4 && with_lanczos
    variants = {struct(), struct('solver', 'lanczos'), ...
                struct('solver', 'lanczos', 'renumber', true)};
    labels = {'inverse', 'lanczos', 'lanczos+rcm'};
  end
  expected = canonicalize_file_name(fullfile(module_dir, 'torvak_s.mex'));
  if isempty(expected)
    error('bench_time_module: no torvak_s.mex in %s', module_dir);
  end
  addpath(module_dir, '-begin');
  ran = canonicalize_file_name(which('torvak_s'));
  if ! strcmp(ran, expected)
    error('bench_time_module: torvak_s resolves to %s, not %s', ran, expected);
  end
  models = bench_models();
  res = struct('name', {}, 'k', {}, 'variant', {}, 'seconds', {}, 'passes', {}, ...
               'nconv', {}, 'omega', {}, 'modes', {}, 'hbw', {}, 'sturm', {});
  for i = 1:numel(models)
    m = models{i};
    args = {m.xy, m.km, m.ep, m.kr};
    if ! isempty(m.mk)
      args{end + 1} = m.mk;
    end
    for k = m.ks(ismember(m.ks, ks))
      for v = 1:numel(variants)
        call = args;
        if ! isempty(fieldnames(variants{v}))
          call{end + 1} = variants{v};
        end
        best = Inf;
        for r = 1:repeats
          t0 = tic;
          report = evalc('[nconv, omega, modes] = torvak_s(k, call{:});');
          best = min(best, toc(t0));
        end
        passes = str2double(regexp(report, 'Gram-Schmidt-Iterationen:[\s:]*(-?\d+)', ...
                                   'tokens', 'once'));
        quiet = variants{v};
        quiet.report = false;
        hbw = NaN;
        sturm = NaN;
        try
          [~, ~, ~, info] = torvak_s(k, args{:}, quiet);
          hbw = info.hbw;
          if isfield(info, 'sturm') && ! isempty(info.sturm)
            sturm = info.sturm;
          end
        catch
          % an older build without the fourth output or the options
        end
        res(end + 1) = struct('name', m.name, 'k', k, 'variant', labels{v}, 'seconds', best, ...
                              'passes', passes, 'nconv', nconv, 'omega', omega, ...
                              'modes', modes, 'hbw', hbw, 'sturm', sturm);
      end
    end
  end
  % The module mapped into this process must be the expected one, alone.
  maps = strsplit(fileread('/proc/self/maps'), "\n");
  mapped = unique(regexprep(maps(! cellfun(@isempty, strfind(maps, 'torvak_s.mex'))), ...
                            '^.*\s(/\S+)$', '$1'));
  if numel(mapped) != 1 || ! strcmp(canonicalize_file_name(mapped{1}), expected)
    error('bench_time_module: mapped modules: %s', strjoin(mapped, ', '));
  end
  module = expected;
  save('-binary', outfile, 'res', 'module');
end
