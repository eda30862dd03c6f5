function pkg_scratch(scratch)
% Points Octave's package manager at the folder scratch: both installation
% prefixes and both lists of installed packages, so that no package of the
% user or the system is read and none of their files is written.
  pkg('prefix', fullfile(scratch, 'prefix'), fullfile(scratch, 'prefix-arch'));
  pkg('local_list', fullfile(scratch, 'octave_packages'));
  pkg('global_list', fullfile(scratch, 'global_packages'));
end
