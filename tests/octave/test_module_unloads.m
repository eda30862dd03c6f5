% After `clear torvak_s` and `clear mex` the module file is no longer mapped
% into the Octave process: nothing in it keeps it loaded.
1;

function yes = mapped(file)
  yes = ! isempty(strfind(fileread('/proc/self/maps'), file));
end

module = canonicalize_file_name(fullfile(fileparts(which('torvak_s')), 'torvak_s.mex'));
assert(! isempty(module), 'torvak_s.mex not found beside torvak_s');

[n, w] = run_torvak(1, [0 0; 2 0], [1 2], 8, [1 1; 0 1], [0 0; 0.5 0]);
assert(n, 1);
if ! mapped(module)
  error('%s is not mapped after a call: the check below would prove nothing', module);
end

clear torvak_s
clear mex
if mapped(module)
  error('%s is still mapped after clear torvak_s and clear mex', module);
end

% Loaded again, it works as before.
[n2, w2] = run_torvak(1, [0 0; 2 0], [1 2], 8, [1 1; 0 1], [0 0; 0.5 0]);
assert(isequal([n2 w2], [n w]));
printf('module unloads: %s released\n', module);
