% torvak_modes, the front end that takes the model as a struct and the
% options as name, value pairs:
% - it gives the bits of the equivalent torvak_s call (omega, modes and
%   info but its durations) with solver 'lanczos' and report off, or with
%   the options asked for, for every reference model and with one, two or
%   three outputs; it prints nothing unless asked for the report, which is
%   then that of torvak_s;
% - a 1 x 1 xy goes through the counts form, sc without mk gets zero
%   masses, the model's density reaches torvak_s, other fields are ignored;
% - option names in any case, normalize for normalise, the last of a name
%   given twice, an empty solver or report keeping the defaults here;
%   storage, free and range (a model held nowhere, a window) as torvak_s
%   reads them;
% - the errors and warnings of torvak_s reach the caller with their
%   identifiers and messages; its own errors are torvak_modes:nargin,
%   :model and :option.
1;

function m = model_of(args)
  % the struct of a matrix-form argument list {k, xy, km, ep, kr, mk, sc}
  names = {'xy', 'km', 'ep', 'kr', 'mk', 'sc'};
  m = struct();
  for i = 2:numel(args)
    m.(names{i - 1}) = args{i};
  end
end

function r = modes_outputs(nout, model, k, opts)
  % torvak_modes with nout outputs, as the fields omega, modes and info,
  % and what it printed as report
  out = cell(1, nout);
  r.report = evalc('[out{:}] = torvak_modes(model, k, opts{:});');
  names = {'omega', 'modes', 'info'};
  for i = 1:nout
    r.(names{i}) = out{i};
  end
end

function expect_same_info(what, a, b)
  % the same fields and values, the durations aside
  fa = sort(fieldnames(a));  fb = sort(fieldnames(b));
  if ! isequal(fa, fb)
    error('%s: info fields %s, expected %s', what, strjoin(fa', ' '), strjoin(fb', ' '));
  end
  for f = fa'
    if isempty(regexp(f{1}, '_seconds$', 'once')) && ! isequal(a.(f{1}), b.(f{1}))
      error('%s: info.%s differs', what, f{1});
    end
  end
end

function err = call_error(f, nout, varargin)
  % the error of f(varargin{:}) called with nout outputs
  out = cell(1, nout);
  try
    [out{:}] = f(varargin{:});
  catch err
    return;
  end
  error('no error raised');
end

function omega = first_output(varargin)
  omega = torvak_modes(varargin{:});
end

lanczos = struct('solver', 'lanczos', 'report', false);
inverse = struct('solver', 'inverse', 'report', false);
with = @(s, name, value) setfield(s, name, value);

% ---- the bits of the equivalent torvak_s call ---------------------------
% name, model, k, options of torvak_modes, the torvak_s arguments without
% the options struct, the options struct
cases = cell(0, 6);
models = reference_models();
for i = 1:numel(models)
  m = models{i};
  model = model_of(m.args);
  model.name = m.name;            % a field of the caller's own: ignored
  k = m.args{1};
  cases(end + 1, :) = {[m.name ', lanczos'], model, k, {}, m.args, lanczos};
  cases(end + 1, :) = {[m.name ', inverse'], model, k, {'solver', 'inverse'}, m.args, inverse};
end
s = small_models();
bar = model_of([{1}, s.bar, {[1 1; 0 1], s.mk}]);
truss = model_of(models{1}.args);
floating = setfield(setfield(bar, 'kr', [0 1; 0 1]), 'mk', [0.5 0; 0.5 0]);
cases = [cases; {
  % one node with one coordinate: the counts form
  'mass on a spring', struct('xy', 0, 'km', zeros(0, 2), 'ep', zeros(0, 0), 'kr', 0, ...
      'mk', 2, 'sc', 8), 1, {}, {1, 1, 1, 2, 0, 0, 1, 0, zeros(0, 2), zeros(0, 0), 0, 2, 8}, lanczos
  % sc without mk: zero nodal masses, the mass from the model's density
  'springs, density in the model', setfield(setfield(rmfield(truss, 'mk'), 'sc', ...
      0.5 * ones(size(truss.kr))), 'density', 0.3), 3, {}, ...
      {3, truss.xy, truss.km, truss.ep, truss.kr, zeros(size(truss.kr)), ...
       0.5 * ones(size(truss.kr))}, with(lanczos, 'density', 0.3)
  'empty mk and sc', setfield(setfield(bar, 'mk', []), 'sc', []), 1, {'density', 0.25}, ...
      {1, bar.xy, bar.km, bar.ep, bar.kr}, with(lanczos, 'density', 0.25)
  % option names in any case; normalize, normalise; the last value counts;
  % an empty solver or report keeps the defaults of torvak_modes
  'SOLVER Inverse', truss, 3, {'SOLVER', 'Inverse'}, models{1}.args, ...
      with(inverse, 'solver', 'Inverse')
  'Normalize', truss, 3, {'Normalize', 'mass'}, models{1}.args, with(lanczos, 'normalise', 'mass')
  'normalise, inverse', truss, 3, {'normalise', 'mass', 'solver', 'inverse'}, models{1}.args, ...
      with(inverse, 'normalise', 'mass')
  'solver twice', truss, 3, {'solver', 'inverse', 'Solver', 'lanczos'}, models{1}.args, lanczos
  'empty solver and report', truss, 3, {'solver', [], 'report', ''}, models{1}.args, lanczos
  'Density, MASS', truss, 3, {'Density', 0.3, 'MASS', 'lumped'}, models{1}.args, ...
      with(with(lanczos, 'density', 0.3), 'mass', 'lumped')
  'the other options', truss, 3, {'Tol', 1e-10, 'MAXIT', 50, 'threads', 2, 'renumber', true}, ...
      models{1}.args, struct('solver', 'lanczos', 'report', false, 'tol', 1e-10, ...
                             'maxit', 50, 'threads', 2, 'renumber', true)
  'empty density option, the model''s', setfield(truss, 'density', 0.3), 3, {'density', []}, ...
      models{1}.args, with(lanczos, 'density', 0.3)
  % storage, free and range as torvak_s reads them; the bar held nowhere
  % has a rigid-body mode
  'Storage, Free', truss, 3, {'Storage', 'band', 'Free', true}, models{1}.args, ...
      with(with(lanczos, 'storage', 'band'), 'free', true)
  'free, held nowhere', floating, 2, {'free', true}, ...
      {2, bar.xy, bar.km, bar.ep, floating.kr, floating.mk}, with(lanczos, 'free', true)
  'RANGE up to Inf, free', floating, 2, {'RANGE', [0 Inf], 'free', true}, ...
      {2, bar.xy, bar.km, bar.ep, floating.kr, floating.mk}, ...
      with(with(lanczos, 'range', [0 Inf]), 'free', true)
  'range', truss, 12, {'range', [0 25]}, [{12}, models{1}.args(2:end)], ...
      with(lanczos, 'range', [0 25])
}];

for i = 1:rows(cases)
  [name, model, k, opts, args, sopts] = cases{i, :};
  for nout = 1:3
    got = modes_outputs(nout, model, k, opts);
    want = torvak_outputs(nout + 1, args{:}, sopts);
    what = sprintf('%s, %d outputs', name, nout);
    expect_same_bits(what, got, want, {'omega', 'modes'}(1:min(nout, 2)));
    if nout == 3
      expect_same_info(what, got.info, want.info);
    end
    if ! isempty(got.report) || ! isempty(want.report)
      error('%s: printed\n%s\ntorvak_s printed\n%s', what, got.report, want.report);
    end
  end
end
% the defaults are the Lanczos solver's: a Sturm count, and results that
% are not those of the inverse iteration
got = modes_outputs(3, truss, 3, {});
plain = torvak_outputs(4, models{1}.args{:}, inverse);
if isempty(got.info.sturm) || isequal(got.omega, plain.omega)
  error('default solver: sturm %s, omega the bits of the inverse iteration', ...
        mat2str(got.info.sturm));
end
omega = torvak_modes(bar, 1);
if abs(omega - 2 * sqrt(2)) > 1e-12 || ! isequal(size(omega), [1 1])
  error('bar: omega %s, expected sqrt(8)', mat2str(omega, 17));
end

% ---- the report when asked for, and one output ---------------------------
got = modes_outputs(1, truss, 3, {'report', true});
want = torvak_outputs(2, models{1}.args{:}, struct('solver', 'lanczos'));
if isempty(strfind(got.report, 'Iterationen')) ...
   || ! strcmp(mask_durations(got.report), mask_durations(want.report))
  error('report true: printed\n%s\ntorvak_s printed\n%s', got.report, want.report);
end
% one output as the value of a function (nargout 1) and none at all (the
% interpreter's ans)
want = torvak_outputs(2, models{1}.args{:}, lanczos);
expect_same_bits('one output as a value', struct('omega', first_output(truss, 3)), want, {'omega'});
text = evalc('torvak_modes(truss, 3);');
expect_same_bits('no output, ans', struct('omega', ans), want, {'omega'});
if ! isempty(text)
  error('a call without output and with a semicolon printed\n%s', text);
end

% ---- the warnings and errors of torvak_s pass through -------------------
% more modes than free DOFs: the warning of torvak_s, its identifier
lastwarn('', '');
evalc('omega = torvak_modes(bar, 3);');
[msg, id] = lastwarn();
if ! strcmp(id, 'torvak_s:fewerModes') || ! isequal(size(omega), [1 1])
  error('k above the free DOFs: warning %s "%s", %d modes', id, msg, numel(omega));
end
lastwarn('', '');
evalc('[nconv, omega] = torvak_s(3, bar.xy, bar.km, bar.ep, bar.kr, bar.mk, lanczos);');
[want_msg, want_id] = lastwarn();
if ! strcmp(msg, want_msg)
  error('k above the free DOFs: warning "%s", torvak_s warns "%s"', msg, want_msg);
end

% name, model, k, options of torvak_modes, the equivalent torvak_s call
% with its options struct; identifier and message must be the same
beam = struct('xy', [0; 1], 'km', [1 2], 'ep', [2 1], 'kr', [1 1; 0 0]);
nan_xy = setfield(bar, 'xy', [0 0; NaN 0]);
failing = {
  'ep rows against km', setfield(bar, 'ep', [8; 8]), 1, {}, ...
      {1, bar.xy, bar.km, [8; 8], bar.kr, bar.mk, lanczos}
  'k negative', bar, -1, {}, {-1, bar.xy, bar.km, bar.ep, bar.kr, bar.mk, lanczos}
  'k as text', bar, 'one', {}, {'one', bar.xy, bar.km, bar.ep, bar.kr, bar.mk, lanczos}
  'NaN in xy', nan_xy, 1, {}, {1, nan_xy.xy, bar.km, bar.ep, bar.kr, bar.mk, lanczos}
  'node 3 of 2', setfield(bar, 'km', [1 3]), 1, {}, ...
      {1, bar.xy, [1 3], bar.ep, bar.kr, bar.mk, lanczos}
  'xy a cell', setfield(bar, 'xy', {0, 2}), 1, {}, ...
      {1, {0, 2}, bar.km, bar.ep, bar.kr, bar.mk, lanczos}
  'mk of the wrong size', setfield(bar, 'mk', [1 2 3]), 1, {}, ...
      {1, bar.xy, bar.km, bar.ep, bar.kr, [1 2 3], lanczos}
  'solver qr', bar, 1, {'solver', 'qr'}, ...
      {1, bar.xy, bar.km, bar.ep, bar.kr, bar.mk, with(lanczos, 'solver', 'qr')}
  'tol as text', bar, 1, {'TOL', 'small'}, ...
      {1, bar.xy, bar.km, bar.ep, bar.kr, bar.mk, with(lanczos, 'tol', 'small')}
  'report 2', bar, 1, {'report', 2}, ...
      {1, bar.xy, bar.km, bar.ep, bar.kr, bar.mk, with(lanczos, 'report', 2)}
  'density of a 10015 beam', beam, 1, {'density', 1}, ...
      {1, beam.xy, beam.km, beam.ep, beam.kr, with(lanczos, 'density', 1)}
  'density of the wrong length', setfield(bar, 'density', [1 2]), 1, {}, ...
      {1, bar.xy, bar.km, bar.ep, bar.kr, bar.mk, with(lanczos, 'density', [1 2])}
  'free with inverse', bar, 1, {'free', true, 'solver', 'inverse'}, ...
      {1, bar.xy, bar.km, bar.ep, bar.kr, bar.mk, with(inverse, 'free', true)}
  'range reversed', bar, 1, {'range', [5 1]}, ...
      {1, bar.xy, bar.km, bar.ep, bar.kr, bar.mk, with(lanczos, 'range', [5 1])}
  'storage dense', bar, 1, {'storage', 'dense'}, ...
      {1, bar.xy, bar.km, bar.ep, bar.kr, bar.mk, with(lanczos, 'storage', 'dense')}
};
for i = 1:rows(failing)
  [name, model, k, opts, args] = failing{i, :};
  for nout = 1:3
    got = call_error(@torvak_modes, nout, model, k, opts{:});
    want = call_error(@torvak_s, nout + 1, args{:});
    if ! strncmp(got.identifier, 'torvak_s:', 9) || ! strcmp(got.identifier, want.identifier) ...
       || ! strcmp(got.message, want.message)
      error('%s, %d outputs: %s "%s", torvak_s raises %s "%s"', name, nout, got.identifier, ...
            got.message, want.identifier, want.message);
    end
  end
end

% ---- the errors of torvak_modes -----------------------------------------
% name, identifier, arguments
both = setfield(bar, 'density', 0.25);
failing = {
  'no input',                 'nargin', {}
  'no k',                     'nargin', {bar}
  'model a matrix',           'model',  {[0 0; 2 0], 1}
  'model a cell',             'model',  {{bar}, 1}
  'two models',               'model',  {[bar, bar], 1}
  'no xy',                    'model',  {rmfield(bar, 'xy'), 1}
  'no km',                    'model',  {rmfield(bar, 'km'), 1}
  'no ep',                    'model',  {rmfield(bar, 'ep'), 1}
  'no kr',                    'model',  {rmfield(bar, 'kr'), 1}
  'XY for xy',                'model',  {setfield(rmfield(bar, 'xy'), 'XY', bar.xy), 1}
  'Mk beside xy',             'model',  {setfield(rmfield(bar, 'mk'), 'Mk', bar.mk), 1}
  'Density',                  'model',  {setfield(bar, 'Density', 0.25), 1}
  'a name without value',     'option', {bar, 1, 'solver'}
  'three option arguments',   'option', {bar, 1, 'solver', 'inverse', 'report'}
  'a number as name',         'option', {bar, 1, 1, 2}
  'a cell as name',           'option', {bar, 1, {'solver'}, 'inverse'}
  'two names in a char matrix', 'option', {bar, 1, ['tol  '; 'maxit'], 1}
  'unknown name',             'option', {bar, 1, 'shift', -1}
  'normalisation',            'option', {bar, 1, 'normalisation', 'mass'}
  'density twice',            'option', {both, 1, 'density', 0.25}
};
for i = 1:rows(failing)
  [name, id, args] = failing{i, :};
  err = call_error(@torvak_modes, 1, args{:});
  if ! strcmp(err.identifier, ['torvak_modes:' id]) || ! strncmp(err.message, 'torvak_modes: ', 14)
    error('%s: %s "%s", expected torvak_modes:%s', name, err.identifier, err.message, id);
  end
end

printf('torvak_modes: %d calls against torvak_s, %d errors\n', rows(cases), rows(failing));
