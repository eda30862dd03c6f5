% The options struct, a 1 x 1 struct as the last input:
% - an empty struct, one that sets only defaults or empty values, report
%   off and every thread count give the bits of the plain call;
% - report false prints nothing, true or absent prints the report;
% - a looser tol takes fewer passes; maxit stops the iteration after
%   maxit + 1 passes, one more than a converging call needs is enough;
% - normalise 'mass' scales each mode to x'*M*x = 1 and changes nothing else;
% - every unknown name and invalid value ends the call with torvak_s:options
%   and a message that names the field; free and range with solver
%   'inverse' given are refused, free false and an empty range change
%   nothing;
% - it works in the counts form; a struct array, or a struct that is not the
%   last input, is an ordinary (non-numeric) argument.
1;

function args = plate_strip()
  % a cantilever strip of constant-strain triangles, 5 nodes across and 110
  % along, numbered across: 1090 free DOFs and 12 vectors are more rows and
  % vectors than one part of each solver kernel takes, so threads split work
  nx = 110;  ny = 5;
  xy = [kron(linspace(0, 4, nx)', ones(ny, 1)), repmat(linspace(0, 0.4, ny)', nx, 1)];
  node = @(i, j) (i - 1) * ny + j;
  km = zeros(0, 3);
  for i = 1:nx - 1
    for j = 1:ny - 1
      km = [km; node(i, j) node(i + 1, j) node(i + 1, j + 1)
                node(i, j) node(i + 1, j + 1) node(i, j + 1)];
    end
  end
  kr = zeros(nx * ny, 2);  kr(1:ny, :) = 1;
  args = {12, xy, km, repmat([0.1 1000 0.3], rows(km), 1), kr, 0.2 * ones(nx * ny, 2)};
end

function s = one_field(name, value)
  % a 1 x 1 struct holding value as it is (struct() would unpack a cell)
  s = struct();
  s.(name) = value;
end

% ---- the bits of the plain call ------------------------------------------
strip = plate_strip();
plain = torvak_outputs(3, strip{:});
if plain.nconv != 12 || isempty(strfind(plain.report, 'Iterationen'))
  error('plate strip: %d eigenpairs, report:\n%s', plain.nconv, plain.report);
end
defaults = struct('tol', 1e-8, 'maxit', 10000, 'normalise', 'length', 'solver', 'inverse');
empties = struct('report', [], 'threads', [], 'tol', [], 'maxit', zeros(1, 0), ...
                 'normalise', '', 'solver', '');
% name, options, report printed
alike = {
  'empty struct',                struct(),                                        true
  'report true',                 struct('report', true),                          true
  'report 1',                    struct('report', 1),                             true
  'report false',                struct('report', false),                         false
  'report 0',                    struct('report', 0),                             false
  'explicit defaults',           defaults,                                        true
  'empty values',                empties,                                         true
  'text values in other case',   struct('normalise', 'LENGTH', 'solver', 'Inverse'), true
  'integer classes',             struct('threads', uint8(2), 'maxit', int32(10000)), true
  'largest maxit',               struct('maxit', 2^31 - 2),                       true
  'threads 256',                 struct('threads', 256, 'report', false),         false
  'free false, empty range',     struct('free', false, 'range', []),              true
  'free 0 with solver inverse',  struct('free', 0, 'solver', 'inverse'),          true
};
for k = [1 2 3 8]
  alike(end + 1, :) = {sprintf('threads %d', k), struct('threads', k), true};
end
for i = 1:rows(alike)
  [name, opts, printed] = alike{i, :};
  r = torvak_outputs(3, strip{:}, opts);
  expect_same_bits(name, plain, r);
  if printed && ! strcmp(mask_durations(r.report), mask_durations(plain.report))
    error('%s: report differs from the plain call''s:\n%s', name, r.report);
  elseif ! printed && ! isempty(r.report)
    error('%s: printed "%s"', name, r.report);
  end
end

% ---- report ---------------------------------------------------------------
% false prints nothing on a failing call either (warnings silenced), and
% leaves the next call's report alone.
small = small_models();
bar = [small.bar, {[1 1; 0 1], small.mk}];
swinging = {1, bar{1:3}, [1 1; 0 0], [0 0; 0.5 0.5]};
state = warning('off', 'all');
quiet = torvak_outputs(4, swinging{:}, struct('report', false));
warning(state);
if ! isempty(quiet.report) || ! strcmp(quiet.info.status, 'not_positive_definite')
  error('report false on a mechanism: status %s, printed "%s"', quiet.info.status, quiet.report);
end
after = torvak_outputs(2, 1, bar{:});
if isempty(strfind(after.report, 'Anzahl der Gram-Schmidt-Iterationen'))
  error('the call after report false printed "%s"', after.report);
end

% ---- tol and maxit --------------------------------------------------------
frames = reference_models();
frame = frames{2};                          % portal frame, 4 eigenpairs
base = torvak_outputs(4, frame.args{:});
p0 = base.info.passes;
passes = [];
for tol = [1e-2 1e-4 1e-8 1e-12]
  r = torvak_outputs(4, frame.args{:}, struct('tol', tol));
  if ! strcmp(r.info.status, 'converged') || r.nconv != 4
    error('tol %g: status %s, %d eigenpairs', tol, r.info.status, r.nconv);
  end
  passes(end + 1) = r.info.passes;
end
if any(diff(passes) <= 0) || passes(3) != p0
  error('passes for tol 1e-2, 1e-4, 1e-8, 1e-12: %s (default %d)', mat2str(passes), p0);
end

% The limit is checked after the convergence test of each pass: maxit =
% p0 - 1 still lets pass p0 converge, maxit = p0 - 2 stops after p0 - 1
% passes, reported negated.
r = torvak_outputs(4, frame.args{:}, struct('maxit', p0 - 1));
expect_same_bits('maxit one below the passes', base, r);
state = warning('off', 'all');
for maxit = [1 3 p0 - 2]
  r = torvak_outputs(4, frame.args{:}, struct('maxit', maxit));
  line = regexp(r.report, 'Iterationen:   : *(-?\d+) Iterationen', 'tokens', 'once');
  if ! strcmp(r.info.status, 'pass_limit') || r.info.passes != -(maxit + 1) ...
     || isempty(line) || str2double(line{1}) != -(maxit + 1)
    error('maxit %d: status %s, passes %d, report:\n%s', maxit, r.info.status, ...
          r.info.passes, r.report);
  end
end
warning(state);

% ---- normalise ------------------------------------------------------------
% The portal frame has consistent member masses and nodal masses: M is not
% diagonal.  'mass' gives the same omega and the same modes up to a positive
% factor each, with unit modal mass under info.M and the reference M.
for spelling = {'mass', 'MASS', 'Mass'}
  r = torvak_outputs(4, frame.args{:}, struct('normalise', spelling{1}));
  expect_same_bits(['normalise ' spelling{1}], base, r, {'nconv', 'omega'});
  X = r.modes;
  for M = {r.info.M, frame.M}
    modal = diag(X' * M{1} * X)';
    if any(abs(modal - 1) > 1e-13)
      error('normalise %s: modal masses %s', spelling{1}, mat2str(modal, 17));
    end
  end
  for j = 1:r.nconv
    x = X(:, j);  y = base.modes(:, j);
    if norm(x / norm(x) - y) > 1e-14 || ! isequal(x == 0, y == 0)
      error('normalise %s: mode %d is not the length-scaled mode times a positive factor', ...
            spelling{1}, j);
    end
  end
end

% ---- invalid options ------------------------------------------------------
% field, value, unknown name (else an invalid value)
invalid = {
  'bogus',     1,                 true
  'Report',    false,             true      % names are case-sensitive
  'tolerance', 1e-6,              true
  'bogus',     [],                true      % an empty value does not excuse the name
  'report',    2,                 false
  'report',    -1,                false
  'report',    0.5,               false
  'report',    NaN,               false
  'report',    'true',            false
  'report',    [true false],      false
  'report',    {true},            false
  'report',    complex(1, 0),     false
  'threads',   0,                 false
  'threads',   1.5,               false
  'threads',   257,               false
  'threads',   -2,                false
  'threads',   Inf,               false
  'threads',   NaN,               false
  'threads',   true,              false
  'threads',   '2',               false
  'threads',   {2},               false
  'threads',   complex(2, 0),     false
  'threads',   [2 2],             false
  'threads',   [2; 2],            false
  'tol',       0,                 false
  'tol',       -1e-8,             false
  'tol',       NaN,               false
  'tol',       Inf,               false
  'tol',       -Inf,              false
  'tol',       true,              false
  'tol',       '1e-8',            false
  'tol',       [1e-8 1e-8],       false
  'tol',       {1e-8},            false
  'tol',       1e-8 + 1e-9i,      false
  'tol',       struct('a', 1),    false
  'maxit',     0,                 false
  'maxit',     -1,                false
  'maxit',     2.5,               false
  'maxit',     2^31 - 1,          false     % maxit + 1 passes must fit 32 bits
  'maxit',     2^31,              false
  'maxit',     Inf,               false
  'maxit',     true,              false
  'maxit',     [10 10],           false
  'normalise', 'x',               false
  'normalise', 'masses',          false
  'normalise', ' mass',           false
  'normalise', ['mass'; 'mass'],  false
  'normalise', {'mass'},          false
  'normalise', 1,                 false
  'solver',    'subspace',        false
  'renumber',  2,                 false
  'renumber',  'yes',             false
  'solver',    'inverse ',        false
  'solver',    0,                 false
  'free',      2,                 false
  'free',      0.5,               false
  'free',      NaN,               false
  'free',      'true',            false
  'free',      [true false],      false
  'free',      {true},            false
  'free',      complex(1, 0),     false
  'range',     '1 2',             false
  'range',     {[1 2]},           false
  'range',     [true true],       false
  'range',     [1 2] * 1i,        false
};
for i = 1:rows(invalid)
  [name, value, unknown] = invalid{i, :};
  if unknown
    text = sprintf('Unbekannte Option %s fuer torvak_s.', name);
  else
    text = sprintf('Option %s von torvak_s hat einen ungueltigen Wert.', name);
  end
  what = sprintf('%s = %s', name, disp(value)(1:end - 1));
  expect_options_error(what, [{1}, bar, {one_field(name, value)}], text);
end
% range: a numeric value that is no window [wlo whi] has its own message;
% free and range with the default solver asked for explicitly are refused,
% in either order.
range_text = ['Option range von torvak_s muss [wlo whi] in rad/s sein: wlo endlich und ' ...
              'nicht negativ, whi groesser als wlo (Inf erlaubt).'];
only = [' von torvak_s gilt nur mit solver = ''lanczos'', den sie ohne die Option solver ' ...
        'selbst waehlt.'];
% options, message
refused = {
  struct('range', [2 1]),                                  range_text
  struct('range', [1 1]),                                  range_text
  struct('range', [-1 2]),                                 range_text
  struct('range', [-Inf 2]),                               range_text
  struct('range', [NaN 2]),                                range_text
  struct('range', [1 NaN]),                                range_text
  struct('range', [Inf Inf]),                              range_text
  struct('range', [1e160 Inf]),                            range_text   % wlo^2 overflows
  struct('range', 1),                                      range_text
  struct('range', [1 2 3]),                                range_text
  struct('range', [1 2; 3 4]),                             range_text
  struct('solver', 'inverse', 'free', true),               ['Option free = true' only]
  struct('free', 1, 'solver', 'Inverse'),                  ['Option free = true' only]
  struct('range', [0 Inf], 'solver', 'inverse'),           ['Option range' only]
  struct('free', true, 'range', [0 1], 'solver', 'inverse'), ...
      ['Optionen free und range von torvak_s gelten nur mit solver = ''lanczos'', den sie ' ...
       'ohne die Option solver selbst waehlen.']
};
for i = 1:rows(refused)
  [opts, text] = refused{i, :};
  expect_options_error(sprintf('free and range %d', i), [{1}, bar, {opts}], text);
end

% The first field that fails is named, in the order of the struct.
expect_options_error('tol, maxit, bogus', [{1}, bar, {struct('tol', 1e-6, 'maxit', 0, ...
                                                              'bogus', 1)}], ...
                     'Option maxit von torvak_s hat einen ungueltigen Wert.');
expect_options_error('bogus, maxit', [{1}, bar, {struct('bogus', 1, 'maxit', 0)}], ...
                     'Unbekannte Option bogus fuer torvak_s.');

% ---- calling forms --------------------------------------------------------
opts = struct('report', false, 'normalise', 'mass');
matrix_form = torvak_outputs(4, 1, bar{:}, opts);
counts_form = torvak_outputs(4, 1, 2, 2, 2, 1, 1, 2, bar{:}, opts);
expect_same_bits('counts form with options', matrix_form, counts_form);
expect_same_bits('counts form with options', matrix_form.info, counts_form.info, ...
                 {'n', 'hbw', 'passes'});
% one moving DOF of mass 0.5 at unit modal mass: 1/sqrt(0.5)
if ! isempty(counts_form.report) || max(abs(counts_form.modes - [0; 0; sqrt(2); 0])) > 4 * eps
  error('counts form with options: modes %s, printed "%s"', mat2str(counts_form.modes), ...
        counts_form.report);
end

% The inputs are counted without the options struct; a struct array or an
% options struct that is not last is an argument of its own, not numeric.
input_k = 'Eingabewert %d von torvak_s muss eine numerische Matrix sein.';
% inputs, identifier, message
not_options = {
  {1, bar{1:3}, struct('report', false)},                    'nargin', ...
                     'Mindesetens 5 Eingabewerte werden von torvak_s erwartet.'
  {1, 2, 2, 2, 1, 1, 2, bar{1:3}, struct('report', false)},  'nargin', ...
                     'Nicht genuegend Eingabewerte fuer torvak_s.'
  {1, bar{:}, struct('report', {false, false})},             'notNumeric', sprintf(input_k, 7)
  {1, bar{:}, struct([])},                                   'notNumeric', sprintf(input_k, 7)
  {1, bar{1:4}, struct('report', false), bar{5}},            'notNumeric', sprintf(input_k, 6)
};
for i = 1:rows(not_options)
  [args, id, text] = not_options{i, :};
  got = {'none', 'no error raised'};
  try
    torvak_outputs(2, args{:});
  catch err
    got = {err.identifier, err.message};
  end
  if ! isequal(got, {['torvak_s:' id], ['torvak_s: ' text]})
    error('not options %d: %s "%s", expected torvak_s:%s "%s"', i, got{:}, id, text);
  end
end
printf('options: %d calls alike, %d invalid options refused\n', rows(alike), ...
       rows(invalid) + rows(refused) + 2);
