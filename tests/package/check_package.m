function check_package(scratch, results)
% In a session that has not loaded the package: pkg load torvak_s from the
% scratch prefixes, check that the modules and every function the package
% provides come from there and have their help text, and save the
% cantilever's results of the package's modules as r in the file results.
  pkg_scratch(scratch);
  if exist('torvak_s') ~= 0
    error('check_package: torvak_s is on the path before pkg load: %s', which('torvak_s'));
  end
  pkg('load', 'torvak_s');

  arch = fullfile(scratch, 'prefix-arch', filesep);
  for name = {'torvak_eigs', 'torvak_s'}
    module = which(name{1});
    [~, ~, ext] = fileparts(module);
    if ~strncmp(module, arch, numel(arch)) || ~strcmp(ext, '.mex')
      error('check_package: %s is "%s", not a module below %s', name{1}, module, arch);
    end
  end

  desc = pkg('describe', 'torvak_s');
  names = cellfun(@(c) c.functions, desc{1}.provides, 'UniformOutput', false);
  names = [names{:}];
  if ~any(strcmp(names, 'torvak_s'))
    error('check_package: the package does not provide torvak_s: %s', strjoin(names, ', '));
  end
  for i = 1:numel(names)
    file = which(names{i});
    if ~strncmp(file, scratch, numel(scratch))
      error('check_package: %s is "%s", not a file of the package', names{i}, file);
    end
    text = help(names{i});
    if isempty(regexp(text, ['^\s*' upper(names{i}) '  \S'], 'once'))
      error('check_package: the help of %s does not start with its name:\n%s', names{i}, text);
    end
  end
  if exist('torvak_build') ~= 0
    error('check_package: the package holds torvak_build (%s)', which('torvak_build'));
  end

  r = cantilever_outputs();
  save('-binary', results, 'r');
  printf('package: %s (%s)\n', module, strjoin(names, ', '));
end
