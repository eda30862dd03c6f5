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

% The error of a call at throw point k, or '' when the call succeeded.
function msg = call_throwing(k, nout, args)
  global torvak_s_throw_at
  torvak_s_throw_at = k;
  msg = '';
  try
    if nout == 3
      evalc('[a, b, c] = torvak_s_throwing(args{:});');
    else
      evalc('[a, b] = torvak_s_throwing(args{:});');
    end
  catch err
    msg = err.message;
  end
  torvak_s_throw_at = 0;
end

% The three outputs of a normal call of the seam's module.
function r = normal_call(args)
  global torvak_s_throw_at
  torvak_s_throw_at = 0;
  evalc('[n, w, x] = torvak_s_throwing(args{:});');
  r = {n, w, x};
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

% A plane truss bar, node 1 fixed, node 2 free in x.
xy = [0 0; 2 0];  km = [1 2];  ep = 8;  kr = [1 1; 0 1];  mk = [0 0; 0.5 0];
args = {1, xy, km, ep, kr, mk};
[n0, w0, x0] = run_torvak(args{:});
assert(isequal(normal_call(args), {n0, w0, x0}));

% Throw points 1 to 6: store filled, lambda buffer, mode buffer, outputs 1 to
% 3; a call asking for two outputs has one point less.
for nout = [2 3]
  for k = 1:nout + 3
    msg = call_throwing(k, nout, args);
    if ! any(strcmp(msg, expected))
      error('throw point %d of %d outputs: got "%s"', k, nout, msg);
    end
    check_live(sprintf('throw point %d of %d outputs', k, nout));
    % the very next call of the same module is a normal one
    assert(isequal(normal_call(args), {n0, w0, x0}));
    check_live(sprintf('the call after throw point %d', k));
  end
  assert(isempty(call_throwing(nout + 4, nout, args)), 'a point past the last host call');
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
