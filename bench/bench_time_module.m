function bench_time_module(module_dir, outfile, ks, repeats)
% Times the module torvak_s.mex of the folder module_dir on the models of
% bench_models for every k of ks, the best of repeats calls each, and saves
% the results to outfile: per model and k the seconds, the pass count of
% the report, nconv, omega and modes, plus the module file that ran.
% compare_eigs runs it in a process of its own for every module, since two
% builds share the name torvak_s.mex.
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
  res = struct('name', {}, 'k', {}, 'seconds', {}, 'passes', {}, 'nconv', {}, ...
               'omega', {}, 'modes', {});
  for i = 1:numel(models)
    m = models{i};
    args = {m.xy, m.km, m.ep, m.kr};
    if ! isempty(m.mk)
      args{end + 1} = m.mk;
    end
    for k = ks
      best = Inf;
      for r = 1:repeats
        t0 = tic;
        report = evalc('[nconv, omega, modes] = torvak_s(k, args{:});');
        best = min(best, toc(t0));
      end
      passes = str2double(regexp(report, 'Gram-Schmidt-Iterationen:[\s:]*(-?\d+)', ...
                                 'tokens', 'once'));
      res(end + 1) = struct('name', m.name, 'k', k, 'seconds', best, 'passes', passes, ...
                            'nconv', nconv, 'omega', omega, 'modes', modes);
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
