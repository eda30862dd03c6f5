function module = torvak_build(outdir)
% TORVAK_BUILD  Compile torvak_s and torvak_eigs from the prompt, in Octave or MATLAB.
%
%   torvak_build
%   torvak_build(outdir)
%   module = torvak_build(...)
%
%   Compiles the C++ sources of this checkout of torvak_s (the folder src
%   beside the folder of this file) with mex into the modules
%   torvak_s.<mexext> and torvak_eigs.<mexext> and copies their help texts
%   torvak_s.m and torvak_eigs.m beside them. Both modules share the core;
%   each links its own MEX entry. Without an outdir the modules go into the
%   folder of this file, so that addpath of that one folder gives the
%   modules, their help and the other functions of the toolbox. Modules of
%   the same names that this session has loaded are cleared first, so that
%   the next call runs the new ones.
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
%   module  full name of the module torvak_s built (with no output
%           requested the names are only printed).
%
%   EXAMPLE
%
%     torvak_build('mybuild')   % compile into the folder mybuild
%     addpath('mybuild')
%     help torvak_s
%     [nconv, omega] = torvak_s(1, [0 0; 2 0], [1 2], 8, [1 1; 0 1], [0 0; 0.5 0])
%     % nconv = 1, omega = 2.8284
%     lambda = torvak_eigs(sparse([2 -1; -1 2]), speye(2), 2)
%     % lambda = [1; 3]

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

  % Every .cpp of src/<layer>/; each module links every one but the other
  % module's MEX entry (both define mexFunction), its own entry first.
  modules = {'torvak_s', 'torvak_eigs'};
  entries = {'mex_entry.cpp', 'eigs_entry.cpp'};
  files = dir(fullfile(src, '*', '*.cpp'));
  files = files(~ismember({files.name}, entries));
  [~, layers] = cellfun(@fileparts, {files.folder}, 'UniformOutput', false);
  sources = [fullfile(src, 'mex', entries), fullfile({files.folder}, {files.name})];
  layers = [{'mex', 'mex'}, layers];
  % Sources of module i: its entry (i) and the shared ones (3 ... end).
  parts = {[1, 3:numel(sources)], [2, 3:numel(sources)]};

  targets = fullfile(outdir, strcat(modules, ['.' mexext]));
  clear_modules(modules);
  fprintf('torvak_build: compiling %d files of %s ...\n', numel(sources), src);
  if exist('OCTAVE_VERSION', 'builtin') > 0
    build_octave(src, sources, layers, parts, targets);
  else
    build_matlab(src, sources, parts, modules, outdir);
  end
  for i = 1:numel(modules)
    copyfile(fullfile(src, 'mex', [modules{i} '.m']), fullfile(outdir, [modules{i} '.m']));
  end
  clear_modules(modules);

  for i = 1:numel(targets)
    fprintf('torvak_build: built %s\n', targets{i});
  end
  if nargout > 0
    module = targets{1};
  end
end

function clear_modules(modules)
  for i = 1:numel(modules)
    clear(modules{i});
  end
end

function build_octave(src, sources, layers, parts, targets)
% Compiles each source once with mkoctfile, the flags in CXXFLAGS (in place
% of mkoctfile's own), and links each module's objects with mex.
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
  for i = 1:numel(targets)
    mine = objects(parts{i});
    mex('-o', targets{i}, mine{:}, link{:}, libs{:});
  end
end

function build_matlab(src, sources, parts, modules, outdir)
% One mex call per module: C++17 without contraction, MATLAB's interrupt
% query and its LAPACK with 64-bit integers.
  flags = {'CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off'};
  if ispc()
    cc = mex.getCompilerConfigurations('C++', 'Selected');
    if ~isempty(cc) && strncmpi(cc(1).ShortName, 'MSVC', 4)
      flags = {'COMPFLAGS=$COMPFLAGS /fp:precise /std:c++17'};
    end
  end
  for i = 1:numel(modules)
    mine = sources(parts{i});
    mex(['-I' src], flags{:}, '-DTORVAK_LAPACK_ILP64', mine{:}, '-lut', '-lmwlapack', ...
        '-outdir', outdir, '-output', modules{i});
  end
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
