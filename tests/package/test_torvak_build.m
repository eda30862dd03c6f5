% torvak_build compiles the modules torvak_s and torvak_eigs from this
% checkout's sources into a scratch folder, with their help texts beside
% them, and leaves the environment as it was. Once its folder is on the path
% the session runs the new modules (the modules loaded before are
% released), and they give the cantilever's results of the build folder's
% modules, CMake's, to the bit. Without the sources beside its folder it
% says where it looked.
1;

function yes = mapped(file)
  yes = ! isempty(strfind(fileread('/proc/self/maps'), canonicalize_file_name(file)));
end

function [status, text] = cxxflags()
  [status, text] = system('printenv CXXFLAGS');
end

% The program that the environment variable name gives (CTest sets it), else
% the one of that name on the PATH.
function program = tool(name, default)
  program = getenv(name);
  if isempty(program)
    program = default;
  end
end

here = fileparts(mfilename('fullpath'));
root = fileparts(fileparts(here));
cmake_module = which('torvak_s');
cmake_eigs = which('torvak_eigs');
[~, ~, ext] = fileparts(cmake_module);
[~, ~, ext_eigs] = fileparts(cmake_eigs);
if ! strcmp(ext, '.mex') || ! strcmp(ext_eigs, '.mex')
  error('test_torvak_build: no modules of a build folder on the path: "%s", "%s"', ...
        cmake_module, cmake_eigs);
end
expected = cantilever_outputs();
assert(mapped(cmake_module) && mapped(cmake_eigs), ...
       'the build folder''s modules are not mapped after a call');

[env_status, env_text] = cxxflags();
% Out of the current folder, which comes first on the path (CTest runs this
% in the build folder, which holds a module and a copy of torvak_build).
scratch = tempname();
mkdir(scratch);
start = pwd();
cd(scratch);
outdir = fullfile(scratch, 'module');
confirm_recursive_rmdir(false);
unwind_protect
  % The checkout's own torvak_build, which finds the sources in ../src.
  addpath(fullfile(root, 'toolbox'));
  assert(strcmp(which('torvak_build'), fullfile(root, 'toolbox', 'torvak_build.m')));
  log = evalc('module = torvak_build(outdir);');

  if ! strcmp(module, fullfile(outdir, ['torvak_s.' mexext])) || ! exist(module, 'file')
    error('test_torvak_build: torvak_build returned "%s", and it is not there', module);
  end
  eigs_module = fullfile(outdir, ['torvak_eigs.' mexext]);
  % Each module, the MEX entry of the other that it leaves out, its help.
  for m = {{module, 'torvak_s', 'mex/eigs_entry.cpp'}, ...
           {eigs_module, 'torvak_eigs', 'mex/mex_entry.cpp'}}
    [file, name, other] = m{1}{:};
    if isempty(strfind(log, ['built ' file]))
      error('test_torvak_build: torvak_build did not say it built %s:\n%s', file, log);
    end
    % Only mexFunction leaves the module, and every source was compiled with
    % hidden symbols, as in CMake's module.
    [status, text] = system(sprintf('"%s" -DNM="%s" -DMODULE="%s" -P "%s" 2>&1', ...
                                    tool('TORVAK_CMAKE', 'cmake'), tool('TORVAK_NM', 'nm'), ...
                                    file, fullfile(root, 'tests', 'mex', 'exports_check.cmake')));
    if status != 0
      error('test_torvak_build: %s exports more than mexFunction:\n%s', file, text);
    end
    [status, text] = system(sprintf('sh "%s" "%s" "%s" "%s" "%s" 2>&1', ...
                                    fullfile(here, 'visibility_check.sh'), ...
                                    tool('TORVAK_READELF', 'readelf'), file, ...
                                    fullfile(root, 'src'), other));
    if status != 0
      error('test_torvak_build: %s:\n%s', file, text);
    end
    if ! strcmp(fileread(fullfile(outdir, [name '.m'])), ...
                fileread(fullfile(root, 'src', 'mex', [name '.m'])))
      error('test_torvak_build: %s is not the help text src/mex/%s.m', ...
            fullfile(outdir, [name '.m']), name);
    end
  end
  [status, text] = cxxflags();
  if status != env_status || ! strcmp(text, env_text)
    error('test_torvak_build: CXXFLAGS was "%s" (status %d), is "%s" (status %d) after the build', ...
          env_text, env_status, text, status);
  end

  addpath(outdir);
  assert(strcmp(which('torvak_s'), module), 'torvak_s is %s, not %s', which('torvak_s'), module);
  assert(strcmp(which('torvak_eigs'), eigs_module), 'torvak_eigs is %s, not %s', ...
         which('torvak_eigs'), eigs_module);
  got = cantilever_outputs();
  if ! mapped(module) || mapped(cmake_module) || ! mapped(eigs_module) || mapped(cmake_eigs)
    error('test_torvak_build: the calls did not run %s and %s alone', module, eigs_module);
  end
  expect_same_outputs('torvak_build against the build folder''s module', expected, got);
  h = help('torvak_s');
  assert(strncmp(strtrim(h), 'TORVAK_S  ', 10), 'help torvak_s of the new module: %s', h);
  h = help('torvak_eigs');
  assert(strncmp(strtrim(h), 'TORVAK_EIGS  ', 13), 'help torvak_eigs of the new module: %s', h);

  % A copy of torvak_build without src beside its folder.
  mkdir(fullfile(scratch, 'toolbox'));
  copyfile(fullfile(root, 'toolbox', 'torvak_build.m'), fullfile(scratch, 'toolbox'));
  rmpath(fullfile(root, 'toolbox'));
  addpath(fullfile(scratch, 'toolbox'));
  try
    torvak_build(fullfile(scratch, 'none'));
    error('test_torvak_build: torvak_build without sources did not fail');
  catch err
    looked_at = fullfile(scratch, 'src');
    if ! strcmp(err.identifier, 'torvak_build:sources') || isempty(strfind(err.message, looked_at))
      error('test_torvak_build: without sources: %s (%s)', err.message, err.identifier);
    end
  end
  assert(! exist(fullfile(scratch, 'none'), 'dir'), 'a failed build created its outdir');
unwind_protect_cleanup
  cd(start);
  rmpath(outdir);
  rmdir(scratch, 's');
end_unwind_protect
printf('torvak_build: %s gives the bits of %s\n', module, cmake_module);
