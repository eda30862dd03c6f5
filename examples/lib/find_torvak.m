function find_torvak()
% FIND_TORVAK  Puts torvak_s and the toolbox on the path where they are missing.
%
%   find_torvak
%
%   An installed package (pkg load torvak_s) or a module already on the
%   path is used as it is; otherwise the build folder and the toolbox
%   folder of this checkout are added.
  root = fileparts(fileparts(fileparts(mfilename('fullpath'))));
  if exist('torvak_s') ~= 3
    addpath(fullfile(root, 'build'));
  end
  if exist('torvak_plot', 'file') ~= 2
    addpath(fullfile(root, 'toolbox'));
  end
end
