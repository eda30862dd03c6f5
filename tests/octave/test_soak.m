% Tens of thousands of calls in one session leave the resident size flat:
% a fixed cycle of successes (two to four outputs, both calling forms,
% options, threads), argument errors of every group, options errors and
% analyses that fail or stop at the pass limit, repeated until about 30000
% calls have run. After a warm-up the resident size (VmRSS) may grow by less
% than 3 MB, about 100 bytes a call: a call that kept any block of its model,
% its results or the sparse K and M of info would exceed that many times
% over. Every call must also repeat the outcome of its first run to the bit.
1;

function kb = resident_kb()
  status = fileread('/proc/self/status');
  kb = str2double(regexp(status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
end

% The outcome of one call: the error identifier, or nconv, omega, modes and
% the status in info (what the outputs asked for hold).
function r = outcome(nout, args)
  out = cell(1, nout);
  r = struct('id', '', 'out', {{}});
  try
    switch nout
      case 1
        evalc('out{1} = torvak_s(args{:});');
      otherwise
        evalc('[out{:}] = torvak_s(args{:});');
    end
  catch err
    r.id = err.identifier;
    return;
  end
  if nout == 4
    out{4} = out{4}.status;
  end
  r.out = out;
end

function cycle = soak_cycle()
  s = small_models();
  bar = s.bar;  mk = s.mk;  kr = [1 1; 0 1];
  ms = reference_models();
  portal = ms{2}.args;
  space = ms{6}.args;       % a space frame on springs, in the counts form
  [nnode, ndof] = size(space{5});
  counts = {columns(space{2}), ndof, columns(space{3}), columns(space{4}), rows(space{3}), nnode};
  quiet = struct('report', 0);
  % {outputs, arguments, the error identifier or the pairs found}
  cycle = {
    2, {1, bar{:}, kr, mk},                                          1
    4, [portal, {struct('report', 0, 'threads', 2, 'normalise', 'mass')}], 4
    3, [space(1), counts, space(2:end), {quiet}],                    3
    3, [{2}, s.chain, {quiet}],                                      2
    3, [s.springs, {quiet}],                                         2
    2, {0, bar{:}, kr, mk},                                          0
    % analyses that fail: a mechanism, every DOF supported, no supports
    4, {1, bar{:}, [1 1; 0 0], mk, quiet},                           0
    4, {2, bar{:}, ones(2), mk, quiet},                              0
    4, [s.beam, {quiet}],                                            0
    % one surplus vector, stopped by the pass limit
    4, [{4}, s.chain, {struct('maxit', 30, 'report', 0)}],           3
    % errors of the arguments and of the options
    1, {1, bar{:}, kr, mk},                                          'torvak_s:nargout'
    2, {1, bar{:}},                                                  'torvak_s:nargin'
    2, {1, bar{1}, {bar{2}}, bar{3}, kr},                            'torvak_s:notNumeric'
    2, {1, bar{:}, kr, [0 0 0]},                                     'torvak_s:size'
    2, {1, bar{1}, [1 3], bar{3}, kr},                               'torvak_s:value'
    2, {1, 2e9, 2, 2, 1, 1, 2e9, bar{:}, kr},                        'torvak_s:noMemory'
    4, {1, bar{:}, kr, mk, struct('nev', 1)},                        'torvak_s:options'
    3, {1, bar{:}, kr, mk, struct('tol', -1, 'report', 0)},          'torvak_s:options'
  };
end

warnings = {'torvak_s:noModes', 'torvak_s:passLimit', 'torvak_s:fewerModes'};
for w = warnings
  warning('off', w{1});
end
cycle = soak_cycle();
calls = rows(cycle);

% The first run of each call fixes its outcome.
first = cell(calls, 1);
for i = 1:calls
  [nout, args, expected] = cycle{i, :};
  first{i} = outcome(nout, args);
  got = first{i};
  if ischar(expected) && ! strcmp(got.id, expected)
    error('call %d: identifier "%s", expected %s', i, got.id, expected);
  elseif isnumeric(expected) && ! (isempty(got.id) && isequal(got.out{1}, expected))
    error('call %d: error "%s" or %s pairs, expected %d', i, got.id, ...
          mat2str(got.out(1)), expected);
  end
end

% Warm-up, then the resident size at its start and the end of the run.
rounds = 1600;
warm = 100;
for k = 1:rounds
  if k == warm + 1
    before = resident_kb();
  end
  for i = 1:calls
    [nout, args] = cycle{i, 1:2};
    if ! isequal(outcome(nout, args), first{i})
      error('round %d, call %d: not the outcome of the first run', k, i);
    end
  end
end
grown = resident_kb() - before;
for w = warnings
  warning('on', w{1});
end
if grown >= 3072
  error('resident size grew by %d kB over %d calls', grown, (rounds - warm) * calls);
end
printf('soak: %d calls, resident size grew by %d kB after the warm-up\n', rounds * calls, grown);
