function check_uninstall(scratch)
% pkg uninstall torvak_s, then checks that the scratch list of installed
% packages is empty and that no folder of the package is left.
  pkg_scratch(scratch);
  pkg('uninstall', '-local', 'torvak_s');
  left = pkg('list');
  if ~isempty(left)
    error('check_uninstall: still installed: %s', left{1}.name);
  end
  for prefix = {'prefix', 'prefix-arch'}
    folders = dir(fullfile(scratch, prefix{1}, 'torvak_s-*'));
    if ~isempty(folders)
      error('check_uninstall: %s is left', fullfile(scratch, prefix{1}, folders(1).name));
    end
  end
end
