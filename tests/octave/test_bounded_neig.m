% Time and memory follow the model, not neig: a neig above the free DOFs
% iterates with one vector per free DOF, so the call ends as soon as those
% pairs settle, with the bits of the call that asks for exactly that many,
% and the buffers hold no more pairs than the model has DOFs. More than
% four outputs are refused before anything runs.
1;

function r = quiet_call(varargin)
  state = warning('off', 'torvak_s:fewerModes');
  [r.nconv, r.omega, r.modes, r.info] = torvak_s(varargin{:}, struct('report', false));
  warning(state);
end

function expect_same(name, a, b)
  if ! isequal(a.nconv, b.nconv) || ! isequal(typecast(a.omega(:), 'uint64'), typecast(b.omega(:), 'uint64')) ...
     || ! isequal(typecast(a.modes(:), 'uint64'), typecast(b.modes(:), 'uint64')) || a.info.passes != b.info.passes
    error('%s: results differ from the call with neig = free DOFs', name);
  end
end

% One node with three DOFs on springs 1, 4, 9 with unit masses (counts
% form): neig 1000 and 5e8 give the three pairs of neig = 3, in a few
% passes, without buffers sized by neig.
springs = {1, 3, 2, 0, 0, 1, 0, zeros(0, 2), zeros(0, 0), [0 0 0], [1 1 1], [1 4 9]};
exact = quiet_call(3, springs{:});
for neig = [4 1000 5e8]
  r = quiet_call(neig, springs{:});
  expect_same(sprintf('springs, neig %g', neig), r, exact);
  if r.info.status != 'converged' || r.info.passes > 100
    error('springs, neig %g: %s after %d passes', neig, r.info.status, r.info.passes);
  end
end
if any(abs(exact.omega - [1 2 3]) > 1e-6)
  error('springs: omega %s', mat2str(exact.omega));
end
% The 5e8 call must not have asked for neig-sized memory: a second such
% call leaves the resident size flat (a 5e8-pair buffer would be 4 GB).
kb = @() str2double(regexp(fileread('/proc/self/status'), 'VmPeak:\s*(\d+)', 'tokens', 'once'){1});
before = kb();
quiet_call(5e8, springs{:});
if kb() - before > 100e3
  error('neig 5e8 raised the peak virtual size by %d kB', kb() - before);
end

% A three-node beam with consistent mass only and one very short element:
% three free DOFs. neig 4 and 5 used to return a wrong pair or spurious ones;
% now they give the bits of neig = 3 and the warning torvak_s:fewerModes.
beam = {[0; 1; 1.001], [1 2; 2 3], [1 1; 1 1], [1 1; 0 0; 1 0], zeros(3, 2)};
exact = quiet_call(3, beam{:});
for neig = [4 5]
  lastwarn('');
  evalc('[n, w] = torvak_s(neig, beam{:}, struct(''report'', false));');
  [~, id] = lastwarn();
  if ! strcmp(id, 'torvak_s:fewerModes')
    error('beam, neig %d: warning %s', neig, id);
  end
  expect_same(sprintf('beam, neig %d', neig), quiet_call(neig, beam{:}), exact);
end
K = full(exact.info.K); M = full(exact.info.M); f = [3 4 6];
w = sort(sqrt(eig(K(f, f), M(f, f))));
if exact.nconv != 3 || any(abs(exact.omega(:) - w) > 1e-6 * w)
  error('beam: omega %s, eig gives %s', mat2str(exact.omega), mat2str(w'));
end

% Five or more outputs: refused first, even with an argument that would fail.
for nout = [5 7]
  try
    outs = cell(1, nout);
    [outs{:}] = torvak_s(1);
    error('%d outputs: no error', nout);
  catch err
    if ! strcmp(err.identifier, 'torvak_s:nargout') || ...
       ! strcmp(err.message, 'torvak_s: Hoechstens vier Ausgabewerte werden von torvak_s erzeugt.')
      error('%d outputs: %s (%s)', nout, err.message, err.identifier);
    end
  end
end
printf('bounded neig: surplus neig gives the bits of neig = free DOFs\n');
