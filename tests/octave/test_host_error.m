% A host error raised inside a call (the host could not provide memory for a
% buffer or an output) ends the call with the memory message, and leaves
% nothing behind: the module's live blocks are back to zero, repeated calls
% keep the resident size flat and the next calls give the usual results.
% torvak_s_throwing is torvak_s built with a seam that raises the host error
% at the k-th host call after the model store is filled.
1;

function kb = resident_kb()
  status = fileread('/proc/self/status');
  kb = str2double(regexp(status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
end

% The error of a call with nout outputs at throw point k, or '' when the
% call succeeded.
function msg = call_throwing(k, nout, args)
  global torvak_s_throw_at
  torvak_s_throw_at = k;
  msg = '';
  outs = cell(1, nout);
  try
    evalc('[outs{:}] = torvak_s_throwing(args{:});');
  catch err
    msg = err.message;
  end
  torvak_s_throw_at = 0;
end

% The nout outputs of a normal call of the seam's module; of info all fields
% but the durations and the thread count (which follows the machine's load).
function r = normal_call(nout, args)
  global torvak_s_throw_at
  torvak_s_throw_at = 0;
  r = cell(1, nout);
  evalc('[r{:}] = torvak_s_throwing(args{:});');
  if nout == 4
    r{4} = rmfield(r{4}, {'assembly_seconds', 'solve_seconds', 'supports_seconds', 'threads'});
  end
end

function check_live(what)
  global torvak_s_live_blocks
  if ! isequal(torvak_s_live_blocks, 0)
    error('%s: %s blocks of the module still live', what, mat2str(torvak_s_live_blocks));
  end
end

addpath(fullfile(fileparts(which('torvak_s')), 'test_modules'));
global torvak_s_throw_at torvak_s_live_blocks
mem = 'torvak_s: Nicht genuegend Speicher fuer FEM-Modell.';
% Octave puts the name of the function in front of the text.
expected = {mem, ['torvak_s_throwing: ' mem]};

% A plane truss bar, node 1 fixed, node 2 free in x; free in y too, it is a
% mechanism whose K the analysis refuses (warning silenced here).
xy = [0 0; 2 0];  km = [1 2];  ep = 8;  kr = [1 1; 0 1];  mk = [0 0; 0.5 0];
args = {1, xy, km, ep, kr, mk};
swinging = {1, xy, km, ep, [1 1; 0 0], mk};
warning('off', 'torvak_s:noModes');
[n0, w0, x0] = run_torvak(args{:});
assert(isequal(normal_call(3, args), {n0, w0, x0}));

% The host calls after the store is filled, each a throw point: lambda
% buffer, mode buffer, outputs 1 to 3 (two outputs: one point less).  With
% info also the residual buffer, the fields K and M (made while the analysis
% holds its band matrices), after the outputs the fields status, n, hbw,
% passes, the two durations and residual, for a refused K row, node, dof
% and pivot, the half bandwidth as given, the element type, the duration
% of the supports, the thread count, the storage and the factor's entries.
% name, outputs, arguments, throw points (store filled + buffers and K, M +
% outputs + info fields)
points = {
  'two outputs',          2, args,     1 + 2 + 2
  'three outputs',        3, args,     1 + 2 + 3
  'info',                 4, args,     1 + 5 + 3 + 13
  'info of a refused K',  4, swinging, 1 + 5 + 3 + 17
};
for i = 1:rows(points)
  [name, nout, a, last] = points{i, :};
  r0 = normal_call(nout, a);
  for k = 1:last
    msg = call_throwing(k, nout, a);
    if ! any(strcmp(msg, expected))
      error('%s, throw point %d: got "%s"', name, k, msg);
    end
    check_live(sprintf('%s, throw point %d', name, k));
    % the very next call of the same module is a normal one
    assert(isequal(normal_call(nout, a), r0), '%s: the call after throw point %d', name, k);
    check_live(sprintf('%s, the call after throw point %d', name, k));
  end
  assert(isempty(call_throwing(last + 1, nout, a)), '%s: a point past the last host call', name);
  check_live(sprintf('%s, a point past the last host call', name));
end

% A large model (about 5 MB in the store) thrown out at the first point, many
% times over, leaves the resident size flat.
big = 1e5;
bigargs = {1, zeros(big, 2), km, ep, zeros(big, 2), zeros(big, 2), zeros(big, 2)};
for i = 1:5
  assert(any(strcmp(call_throwing(1, 2, bigargs), expected)));
end
before = resident_kb();
for i = 1:200
  assert(any(strcmp(call_throwing(1, 2, bigargs), expected)));
end
grown = resident_kb() - before;
check_live('the large model');
if grown > 100000
  error('resident size grew by %d kB over 200 calls ended by a host error', grown);
end

% Octave and the real module carry on.
[n, w, x] = run_torvak(args{:});
assert(isequal({n, w, x}, {n0, w0, x0}));
printf('host errors: every throw point released the call\n');
