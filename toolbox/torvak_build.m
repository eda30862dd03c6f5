function module = torvak_build(outdir)
% TORVAK_BUILD  Compile the module torvak_s from the prompt, in Octave or MATLAB.
%
%   torvak_build
%   torvak_build(outdir)
%   module = torvak_build(...)
%
%   Compiles the C++ sources of this checkout of torvak_s (the folder src
%   beside the folder of this file) with mex into the module
%   torvak_s.<mexext> and copies the help text torvak_s.m beside it. Without
%   an outdir the module goes into the folder of this file, so that
%   addpath of that one folder gives the module, its help and the other
%   functions of the toolbox. A module of the same name that this session
%   has loaded is cleared first, so that the next call runs the new one.
%
%   In Octave the flags are those of the CMake build and of the Octave
%   package: C++17, no fused multiply-add (-ffp-contract=off), no fast
%   math, -O3 for the solvers and -O2 for the rest, LAPACK and BLAS as
%   mkoctfile reports them, and SuiteSparse's CHOLMOD for sparse storage
%   where its header is found (without it the module has band storage
%   only); the module then gives the same results to the bit as the one
%   CMake builds. The files are compiled one after the other
%   (about 10 to 30 seconds).
%
%   In MATLAB it links MATLAB's interrupt query (libut), so that Ctrl-C
%   stops a call, and MATLAB's own LAPACK (mwlapack, 64-bit integers) for
%   the Lanczos solver, without CHOLMOD (band storage only). It needs a
%   C++17 compiler set up for mex (see
%   mex -setup C++): GCC or Clang on Linux and macOS, Microsoft Visual C++
%   or MinGW on Windows.
%
%   INPUTS
%
%   outdir  folder for the module and its help text (created when absent);
%           default: the folder of this file.
%
%   OUTPUTS
%
%   module  full name of the module built (with no output requested the
%           name is only printed).
%
%   EXAMPLE
%
%     torvak_build('mybuild')   % compile into the folder mybuild
%     addpath('mybuild')
%     help torvak_s
%     [nconv, omega] = torvak_s(1, [0 0; 2 0], [1 2], 8, [1 1; 0 1], [0 0; 0.5 0])
%     % nconv = 1, omega = 2.8284

  here = fileparts(mfilename('fullpath'));
  if nargin < 1 || isempty(outdir)
    outdir = here;
  end
  src = fullfile(fileparts(here), 'src');
  entry = fullfile(src, 'mex', 'mex_entry.cpp');
  if exist(entry, 'file') ~= 2
    error('torvak_build:sources', ...
          'torvak_build: the sources are not at %s (no mex/mex_entry.cpp there)', src);
  end
  if exist(outdir, 'dir') ~= 7
    [ok, msg] = mkdir(outdir);
    if ~ok
      error('torvak_build:outdir', 'torvak_build: cannot create %s: %s', outdir, msg);
    end
  end

  % Every .cpp of src/<layer>/, the MEX entry first.
  files = dir(fullfile(src, '*', '*.cpp'));
  files = files(~strcmp({files.name}, 'mex_entry.cpp'));
  [~, layers] = cellfun(@fileparts, {files.folder}, 'UniformOutput', false);
  sources = [{entry}, fullfile({files.folder}, {files.name})];
  layers = [{'mex'}, layers];

  clear('torvak_s');
  target = fullfile(outdir, ['torvak_s.' mexext]);
  fprintf('torvak_build: compiling %d files of %s ...\n', numel(sources), src);
  if exist('OCTAVE_VERSION', 'builtin') > 0
    build_octave(src, sources, layers, target);
  else
    build_matlab(src, sources, outdir);
  end
  copyfile(fullfile(src, 'mex', 'torvak_s.m'), fullfile(outdir, 'torvak_s.m'));
  clear('torvak_s');

  fprintf('torvak_build: built %s\n', target);
  if nargout > 0
    module = target;
  end
end

function build_octave(src, sources, layers, target)
% Compiles each source with mkoctfile, the flags in CXXFLAGS (in place of
% mkoctfile's own), and links the objects with mex.
  flags = ['-std=c++17 -g -DNDEBUG -ffp-contract=off -fno-fast-math ' ...
           '-fvisibility=hidden -fvisibility-inlines-hidden'];
  link = {'-pthread'};
  % ELF only: no unique global symbols (GCC), which would keep the module
  % mapped after clear; only mexFunction visible outside the module.
  if isunix() && ~ismac()
    [status, banner] = system([strtrim(mkoctfile('-p', 'CXX')) ' --version']);
    if status == 0 && ~isempty(strfind(banner, 'Free Software Foundation'))
      flags = [flags ' -fno-gnu-unique'];
    end
    link{end + 1} = ['-Wl,--version-script=' fullfile(src, 'mex', 'exports.map')];
  end
  saved = getenv('CXXFLAGS');
  restore = onCleanup(@() restore_cxxflags(saved));
  objdir = tempname();
  mkdir(objdir);
  remove = onCleanup(@() remove_objects(objdir));

  cholmod = cholmod_header();
  objects = cell(size(sources));
  for i = 1:numel(sources)
    if any(strcmp(layers{i}, {'eigen', 'sparse', 'lanczos'}))
      setenv('CXXFLAGS', [flags ' -O3']);
    else
      setenv('CXXFLAGS', [flags ' -O2']);
    end
    defines = {};
    if strcmp(layers{i}, 'mex')
      defines = {'-DMEX_DEBUG', '-DTORVAK_HOST_OCTAVE'};
    elseif strcmp(layers{i}, 'sparse') && ~isempty(cholmod)
      defines = {'-DTORVAK_CHOLMOD', ['-I' cholmod]};
    end
    [~, name] = fileparts(sources{i});
    objects{i} = fullfile(objdir, sprintf('%s_%s.o', layers{i}, name));
    mkoctfile('-c', ['-I' src], defines{:}, sources{i}, '-o', objects{i});
  end

  libs = [words(mkoctfile('-p', 'LAPACK_LIBS')), words(mkoctfile('-p', 'BLAS_LIBS'))];
  if ~isempty(cholmod)
    libs = [{'-lcholmod', '-lsuitesparseconfig'}, libs];
  end
  mex('-o', target, objects{:}, link{:}, libs{:});
end

function build_matlab(src, sources, outdir)
% One mex call for all sources: C++17 without contraction, MATLAB's
% interrupt query and its LAPACK with 64-bit integers.
  flags = {'CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off'};
  if ispc()
    cc = mex.getCompilerConfigurations('C++', 'Selected');
    if ~isempty(cc) && strncmpi(cc(1).ShortName, 'MSVC', 4)
      flags = {'COMPFLAGS=$COMPFLAGS /fp:precise /std:c++17'};
    end
  end
  mex(['-I' src], flags{:}, '-DTORVAK_LAPACK_ILP64', sources{:}, '-lut', '-lmwlapack', ...
      '-outdir', outdir, '-output', 'torvak_s');
end

function folder = cholmod_header()
% The folder of SuiteSparse's cholmod.h, or '' when there is none.
  folder = '';
  for candidate = {'/usr/include/suitesparse', '/usr/local/include/suitesparse', '/usr/include'}
    if exist(fullfile(candidate{1}, 'cholmod.h'), 'file')
      folder = candidate{1};
      return;
    end
  end
end

function remove_objects(objdir)
  delete(fullfile(objdir, '*.o'));
  rmdir(objdir);
end

function restore_cxxflags(saved)
  if isempty(saved)
    unsetenv('CXXFLAGS');
  else
    setenv('CXXFLAGS', saved);
  end
end

function w = words(text)
% The blank-separated words of text, as a row cell array.
  w = regexp(strtrim(text), '\s+', 'split');
  w = w(~cellfun('isempty', w));
end
