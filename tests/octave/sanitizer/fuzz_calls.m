% Randomised calls of torvak_s for the sanitizer tree, where the first report
% of AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer ends
% Octave and fails the run. From a fixed seed it makes several thousand
% calls: the models of the Octave tests in both calling forms (the counts
% form with matrices, rows or columns), inputs of every class, too few and
% too many inputs, 0 to 4 outputs, one value or one shape of a valid model
% changed, options structs with valid and invalid fields (free-free runs
% and frequency windows among them), and neig from 0 to past the free DOFs.
% Every call must end in one of two ways:
% - an error whose identifier starts with torvak_s: (and is the expected
%   one where the call has a single fault that is checked first: too few
%   outputs, an invalid options struct, a non-numeric or complex input, a
%   NaN or Inf value);
% - outputs of consistent shapes: nconv a whole number up to neig, omega
%   1 x nconv, modes (nnode*ndof) x nconv, info with its fields, a warning
%   of torvak_s that tells why whenever fewer pairs than neig come back
%   (with a window: fewer than it holds, at most neig).
% A call without any fault must succeed. The environment variables
% FUZZ_SEED and FUZZ_CALLS change the seed and the number of calls;
% FUZZ_SHARDS and FUZZ_SHARD split them into slices that run side by side
% (see the run below). Each run prints its five slowest calls; FUZZ_LOG
% names a file that gets every call before it is made and its duration
% after, to find the call a run that timed out was making.
1;

function v = pick(list)
  v = list{randi(numel(list))};
end

function n = env_number(name, default)
  n = str2double(getenv(name));
  if isnan(n)
    n = default;
  end
end

% Rows and columns as the module sees them (an N-d array has the product of
% its trailing dimensions as columns).
function [r, c] = module_size(a)
  s = size(a);
  r = s(1);
  c = prod(s(2:end));
end

function x = first_value(a)
  x = fix(double(real(full(a(1)))));
end

% ---- inputs --------------------------------------------------------------

% a in another class or form; same: the values the module reads are those of
% a, so a valid call stays valid.
function [b, what, same] = other_class(a)
  kinds = {'single', 'int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32', 'int64', ...
           'uint64', 'logical', 'sparse', 'sparse logical', 'complex', 'sparse complex', ...
           'complex, zero imaginary part', ...
           'char', 'cell', 'struct', 'struct array', 'function', 'empty', 'empty rows', ...
           'nd', 'huge sparse'};
  what = pick(kinds);
  a = double(a);
  whole = all(a(:) == fix(a(:))) && all(abs(a(:)) < 100);
  same = false;
  switch what
    case {'int8', 'int16', 'int32', 'int64'}
      b = feval(what, a);  same = whole;
    case {'uint8', 'uint16', 'uint32', 'uint64'}
      b = feval(what, a);  same = whole && all(a(:) >= 0);
    case 'single'
      b = single(a);
    case 'logical'
      b = a != 0;  same = all(a(:) == 0 | a(:) == 1);
    case 'sparse'
      b = sparse(a);  same = true;
    case 'sparse logical'
      b = sparse(a != 0);  same = all(a(:) == 0 | a(:) == 1);
    case 'complex'
      b = complex(a, 1);  same = isempty(a);
    case 'sparse complex'
      b = sparse(complex(a, -2));  same = isempty(a);
    case 'complex, zero imaginary part'
      b = complex(a, zeros(size(a)));  same = true;
    case 'char'
      b = char(mod(abs(a), 60) + 40);
    case 'cell'
      b = {a};
    case 'struct'
      b = struct('v', a);
    case 'struct array'
      b = struct('v', {a, a});
    case 'function'
      b = @sin;
    case 'empty'
      b = [];
    case 'empty rows'
      b = zeros(0, columns(a));
    case 'nd'
      b = cat(3, a, a);
    case 'huge sparse'
      b = sparse(1e6, 1e6);
  end
end

% One value of a changed to v; part tells how the module reads a.
function [a, what, v] = other_value(a, part, nnode)
  a = double(a);
  v = 0;
  if isempty(a)
    what = 'empty left';
    return;
  end
  k = randi(numel(a));
  switch part
    case 'km'
      v = pick({0, -1, nnode + 1, nnode + 0.95, 0.85, 1e10, NaN, Inf, 2^31});
    case 'kr'
      v = pick({1, 0, 0.999, 1 + eps, 2, -1, NaN, Inf});
    case 'count'
      v = pick({-1, 0, 0.5, 2.7, 10, NaN, Inf, -Inf, 2e9, 3e9, 1e300});
    otherwise
      v = pick({NaN, Inf, -Inf, -1, 0, 1e300, -1e300, 1e-300, 0.5, 1e10});
  end
  a(k) = v;
  what = sprintf('element %d = %g', k, v);
end

% One shape of a changed.
function [a, what] = other_shape(a)
  what = pick({'transposed', 'first row dropped', 'last column dropped', 'row added', ...
               'column added', 'as a row', 'as a column', 'one value dropped'});
  switch what
    case 'transposed'
      a = a.';
    case 'first row dropped'
      a = a(2:end, :);
    case 'last column dropped'
      a = a(:, 1:end - 1);
    case 'row added'
      if rows(a) == 0
        a = [a; ones(1, columns(a))];
      else
        a = [a; a(end, :)];
      end
    case 'column added'
      a = [a, ones(rows(a), 1)];
    case 'as a row'
      a = reshape(a.', 1, []);
    case 'as a column'
      a = reshape(a.', [], 1);
    case 'one value dropped'
      a = reshape(a.', 1, []);
      a = a(1:end - 1);
  end
end

% ---- options -------------------------------------------------------------

function v = valid_option(name, cap)
  switch name
    case 'report'
      v = pick({0, 1, true, false, int8(0), []});
    case 'threads'
      v = pick({1, 2, 3, 4, int32(2), single(1), []});
    case 'tol'
      v = pick({1e-8, 1e-6, 1e-10, 1e-3, single(1e-6), []});
    case 'maxit'
      if cap
        v = pick({randi(50), int16(randi(50))});
      else
        v = pick({randi(50), 10000, []});
      end
    case 'normalise'
      v = pick({'length', 'mass', 'MASS', 'Length', ''});
    case 'solver'
      v = pick({'inverse', 'INVERSE', '', 'lanczos', 'Lanczos'});
    case 'renumber'
      v = pick({0, 1, true, false, []});
    case 'storage'
      v = pick({'auto', 'band', 'sparse', 'SPARSE', ''});
    case 'free'
      v = pick({true, false, 1, 0, int8(1), []});
    case 'range'
      v = pick({[0 Inf], [0 50], [10 1e3], [1; 100], [5 Inf], single([0 20]), []});
  end
end

function v = invalid_option(name)
  switch name
    case 'report'
      v = pick({2, -1, NaN, 0.5, 'yes', [1 1], {1}, complex(1, 1), struct()});
    case 'threads'
      v = pick({0, 257, 1.5, NaN, Inf, -1, 'two', [1 2], true, {2}});
    case 'tol'
      v = pick({0, -1, Inf, NaN, 'a', [1e-8 1e-8], true, complex(1e-8, 1)});
    case 'maxit'
      v = pick({0, 2^31, 1.5, -3, NaN, 'x', true, [5; 5]});
    case 'normalise'
      v = pick({'x', 5, 'masses', ['mass'; 'mass'], {'mass'}, true});
    case 'solver'
      v = pick({'subspace', 1, {'inverse'}, 'inverse '});
    case 'renumber'
      v = pick({2, -1, 'yes', [1 1], {true}});
    case 'storage'
      v = pick({'dense', 1, {'band'}, true, 'sparse '});
    case 'free'
      v = pick({2, -1, NaN, 'yes', [1 1], {true}});
    case 'range'
      v = pick({[1 0], [-1 5], [NaN 5], [5 5], 5, [1 2 3], [Inf Inf], 'a', {[0 1]}, ...
                complex([0 1], 1)});
  end
end

% An options struct: kind 'valid' or 'invalid' (one field not valid: a value
% or an unknown name); with cap the pass limit is at most 50.
function [s, what] = random_options(kind, cap)
  names = {'report', 'threads', 'tol', 'maxit', 'normalise', 'solver', 'renumber', 'storage', ...
           'free', 'range'};
  chosen = names(randperm(numel(names), randi([0, numel(names)])));
  if cap && ! any(strcmp(chosen, 'maxit'))
    chosen{end + 1} = 'maxit';
  end
  chosen = chosen(randperm(numel(chosen)));
  s = struct();
  for i = 1:numel(chosen)
    s.(chosen{i}) = valid_option(chosen{i}, cap);
  end
  % Sparse storage, free and range are valid with the Lanczos solver only
  % (free and range choose it without the field solver).
  if isfield(s, 'storage') && strcmpi(s.storage, 'sparse') ...
     && ! (isfield(s, 'solver') && strcmpi(s.solver, 'lanczos'))
    s.solver = 'lanczos';
  end
  spectrum = (isfield(s, 'free') && ! isempty(s.free) && s.free) ...
             || (isfield(s, 'range') && ! isempty(s.range));
  if spectrum && isfield(s, 'solver') && ! strcmpi(s.solver, 'lanczos')
    s.solver = pick({'lanczos', 'Lanczos', ''});
  end
  % A window up to Inf that holds fewer pairs than neig (or none) keeps the
  % solver going until its pass limit, about a second per call in this tree
  % for the limit of 10000; the calls that settle take at most 20 passes.
  % Free and range calls carry a limit of at most 200.
  if spectrum && ! cap
    s.maxit = pick({randi(200), int16(randi(200))});
  end
  what = 'valid options';
  if strcmp(kind, 'invalid')
    if rand < 0.25
      bad = pick({'Report', 'tolerance', 'maxIt', 'x', 'nev'});
      s.(bad) = 1;
    else
      bad = pick(names);
      s.(bad) = invalid_option(bad);
    end
    what = ['invalid option ' bad];
  end
end

% A call as text, with the fields of its options struct, to repeat it
% (made only when needed: the plan draws every call).
function t = call_text(c)
  if isempty(c.options)
    t = c.what;
    return;
  end
  s = c.options;
  names = fieldnames(s);
  parts = cell(1, numel(names));
  for i = 1:numel(names)
    v = s.(names{i});
    if ischar(v)
      parts{i} = sprintf('%s ''%s''', names{i}, v);
    elseif (isnumeric(v) || islogical(v)) && ndims(v) == 2
      parts{i} = sprintf('%s %s', names{i}, mat2str(v, 6, 'class'));
    else
      parts{i} = sprintf('%s (%s)', names{i}, class(v));
    end
  end
  t = [c.what ' {' strjoin(parts, ', ') '}'];
end

% ---- one call ------------------------------------------------------------

% A random call of model m: its arguments, the outputs asked, and what the
% outcome must be (valid: it must succeed; expect: the identifier of its
% error, '' when any torvak_s: identifier will do).
function c = random_call(m)
  nfree = sum(m.kr(:) != 1);
  args = m.args;
  [nnode, ndof] = size(m.kr);
  too_many = rand < 0.08;
  if too_many
    neig = nfree + randi(3);
  else
    neig = randi([0, nfree]);
  end
  args{1} = neig;
  c.nout = pick({2, 3, 3, 4, 4, 4});
  % the calling form: matrices, or the counts with matrices, rows or columns
  xy = args{2};  km = args{3};  ep = args{4};
  counts = {columns(xy), ndof, columns(km), columns(ep), rows(km), nnode};
  form = pick({'matrix form', 'counts form', 'counts form, rows', 'counts form, columns'});
  matrices = args(2:end);
  if strcmp(form, 'counts form, rows')
    matrices = cellfun(@(X) reshape(X.', 1, []), matrices, 'UniformOutput', false);
  elseif strcmp(form, 'counts form, columns')
    matrices = cellfun(@(X) reshape(X.', [], 1), matrices, 'UniformOutput', false);
  end
  if strcmp(form, 'matrix form')
    args = [args(1), matrices];
    parts = {'neig', 'xy', 'km', 'ep', 'kr', 'mk', 'sc'};
  else
    args = [args(1), counts, matrices];
    parts = {'neig', 'count', 'count', 'count', 'count', 'count', 'count', ...
             'xy', 'km', 'ep', 'kr', 'mk', 'sc'};
  end
  parts = parts(1:numel(args));

  % at most one fault, or one change of class that keeps the values
  fault = pick({'none', 'none', 'class', 'class', 'value', 'shape', 'inputs', 'outputs', ...
                'options'});
  what = fault;
  valid = true;          % no fault: the call must succeed
  early = false;         % the call ends before the analysis
  non_numeric = false;   % an input that is not numeric, or complex
  not_finite = false;    % a value NaN or Inf
  struct_at = 0;         % an input turned into a 1 x 1 struct
  changed = 0;           % the input changed in class
  options = pick({'none', 'valid'});
  switch fault
    case 'class'
      k = randi(numel(args));
      [args{k}, kind, same] = other_class(args{k});
      what = sprintf('input %d (%s) as %s', k, parts{k}, kind);
      valid = same;
      non_numeric = any(strcmp(kind, {'char', 'cell', 'struct array', 'function'})) || ...
                    (any(strcmp(kind, {'complex', 'sparse complex'})) && ! same);
      changed = k;
      struct_at = k * strcmp(kind, 'struct');
      early = non_numeric;
    case 'value'
      k = randi(numel(args));
      [args{k}, change, v] = other_value(args{k}, parts{k}, nnode);
      what = sprintf('input %d (%s), %s', k, parts{k}, change);
      valid = false;
      not_finite = ! isfinite(v);
    case 'shape'
      k = randi(numel(args) - 1) + 1;
      [args{k}, change] = other_shape(args{k});
      what = sprintf('input %d (%s) %s', k, parts{k}, change);
      valid = false;
    case 'inputs'
      if rand < 0.5
        keep = randi([0, numel(args) - 1]);
        args = args(1:keep);
        what = sprintf('only %d inputs', keep);
        % without mk or sc the call is still valid; without kr it ends
        % before the model is read
        kr_at = find(strcmp(parts, 'kr'));
        valid = keep >= kr_at;
        early = keep < kr_at;
      else
        extra = randi(3);
        args = [args, repmat({ones(2, 2)}, 1, extra)];
        what = sprintf('%d extra inputs', extra);
        valid = false;
      end
    case 'outputs'
      c.nout = randi([0, 1]);
      early = true;
    case 'options'
      options = 'invalid';
  end
  % Anything but a valid model within its free DOFs may run to the pass
  % limit (so may one without its masses): such calls carry a pass limit of
  % at most 50.
  same_model = strcmp(fault, 'none') || (strcmp(fault, 'class') && valid);
  cap = ! early && (too_many || ! same_model);
  if cap && strcmp(options, 'none')
    options = 'valid';
  end
  % free and the window asked (with a window the pairs wanted are those it
  % holds, up to neig)
  c.free = false;
  c.window = [];
  c.options = [];
  if ! strcmp(options, 'none')
    [s, told] = random_options(options, cap);
    args{end + 1} = s;
    what = [what ', ' told];
    c.options = s;
    if strcmp(options, 'valid')
      c.free = isfield(s, 'free') && ! isempty(s.free) && s.free;
      if isfield(s, 'range')
        c.window = double(s.range(:).');
      end
    end
  end
  c.range = ! isempty(c.window);
  % The options are read first, then the number of outputs, then the number
  % of inputs, then each input. A 1 x 1 struct in the last place is an
  % options struct (its field v is unknown); in any other place it is an
  % input that is not numeric. A 1 x 1 input 2 chooses the counts form,
  % which wants 11 inputs.
  c.expect = '';
  if strcmp(options, 'invalid') || (struct_at > 0 && struct_at == numel(args))
    c.expect = 'torvak_s:options';
  elseif c.nout < 2
    c.expect = 'torvak_s:nargout';
  elseif changed == 2 && isequal(size(args{2}), [1 1]) && numel(args) - ! strcmp(options, 'none') < 11
    c.expect = 'torvak_s:nargin';
  elseif non_numeric || struct_at > 0
    c.expect = 'torvak_s:notNumeric';
  elseif not_finite
    c.expect = 'torvak_s:value';
  end
  c.valid = valid && isempty(c.expect);
  % the model has neig pairs of finite frequency: converged means all found
  c.settles = same_model && neig <= m.finite;
  c.finite = m.finite;
  c.same_model = same_model;
  c.args = args;
  c.what = sprintf('%s, %s, neig %d, %d outputs: %s', m.name, form, neig, c.nout, what);
end

% Runs the call: its error (or []), its outputs and the identifier of the
% last warning it raised ('' when none); the warnings quiet are off for it.
function [err, out, warned] = run_call(c, quiet)
  err = [];
  out = cell(1, c.nout);
  args = c.args;
  % (warning(state) of the whole state would leave an identifier that it
  % does not list switched off: each is restored on its own)
  state = cell(size(quiet));
  for i = 1:numel(quiet)
    state{i} = warning('query', quiet{i});
    warning('off', quiet{i});
  end
  lastwarn('', '');
  try
    switch c.nout
      case 0
        evalc('torvak_s(args{:});');
      case 1
        evalc('out{1} = torvak_s(args{:});');
      otherwise
        evalc('[out{:}] = torvak_s(args{:});');
    end
  catch e
    err = e;
  end
  [~, warned] = lastwarn();
  for i = 1:numel(quiet)
    warning(state{i}.state, quiet{i});
  end
end

% The module raises torvak_s:sturm and torvak_s:rangeCapped after the
% warning that tells why pairs are missing, and lastwarn keeps only the
% last one: a call that ends in either is made again with both off, which
% leaves the reason (if any) last. The second run must give the same bits.
function [reason, problem] = call_reason(c, err, out, warned)
  reason = warned;
  problem = '';
  late = {'torvak_s:sturm', 'torvak_s:rangeCapped'};
  if ! isempty(err) || ! any(strcmp(warned, late))
    return;
  end
  [err2, out2, reason] = run_call(c, late);
  keep = 1:min(3, c.nout);
  if ! isempty(err2)
    problem = sprintf('made again with %s off it failed: %s', strjoin(late, ', '), err2.message);
  elseif ! isequal(out2(keep), out(keep))
    problem = 'made again it gave other outputs';
  end
end

% The order nnode*ndof and neig as the module reads them from the inputs of
% a call that succeeded.
function [n, neig] = read_sizes(args)
  if isstruct(args{end})
    args = args(1:end - 1);
  end
  neig = first_value(args{1});
  [r, cols] = module_size(args{2});
  if r == 1 && cols == 1
    n = first_value(args{3}) * first_value(args{7});
  else
    [nnode, ~] = module_size(args{2});
    [~, ndof] = module_size(args{5});
    n = nnode * ndof;
  end
end

% '' when the outcome is consistent, else what is wrong.
% reason: the last warning but the two that follow the reason for a short
% count (call_reason).
function problem = check_call(c, err, out, reason)
  problem = '';
  statuses = {'converged', 'pass_limit', 'no_free_dof', 'not_positive_definite', ...
              'no_memory', 'assembly_failed', 'vectors_lost', 'no_vectors', 'interrupted', ...
              'sturm_mismatch', 'rejected', 'sturm_unchecked', 'sturm_surplus', 'overflow'};
  fields = {'status'; 'n'; 'hbw'; 'passes'; 'assembly_seconds'; 'solve_seconds'; ...
            'residual'; 'row'; 'node'; 'dof'; 'pivot'; 'sturm'; 'hbw_given'; 'K'; 'M'; ...
            'element_type'; 'supports_seconds'; 'threads'; 'storage'; 'factor_entries'; ...
            'rigid'; 'shift'};
  types = [0 10 110 15 17 10015 20 10020 120 1036 2036 1416];
  reasons = {'torvak_s:noModes', 'torvak_s:passLimit', 'torvak_s:fewerModes'};
  if ! isempty(err)
    if ! strncmp(err.identifier, 'torvak_s:', 9)
      problem = sprintf('error without a torvak_s identifier: "%s" (%s)', err.message, ...
                        err.identifier);
    elseif ! isempty(c.expect) && ! strcmp(err.identifier, c.expect)
      problem = sprintf('error %s, expected %s: %s', err.identifier, c.expect, err.message);
    elseif c.valid
      problem = sprintf('a valid call failed: %s: %s', err.identifier, err.message);
    end
    return;
  end
  if ! isempty(c.expect)
    problem = sprintf('no error, expected %s', c.expect);
    return;
  end
  [n, neig] = read_sizes(c.args);
  nconv = out{1};
  if ! (isa(nconv, 'double') && isscalar(nconv) && nconv == fix(nconv) && nconv >= 0 ...
        && nconv <= neig)
    problem = sprintf('nconv = %s with neig %d', mat2str(nconv), neig);
  elseif ! (isa(out{2}, 'double') && isreal(out{2}) && isequal(size(out{2}), [1 nconv]))
    problem = sprintf('omega is %s %s, nconv = %d', class(out{2}), mat2str(size(out{2})), nconv);
  elseif c.nout >= 3 && ! (isa(out{3}, 'double') && isequal(size(out{3}), [n nconv]))
    problem = sprintf('modes are %s, expected [%d %d]', mat2str(size(out{3})), n, nconv);
  elseif nconv < neig && ! c.range && ! any(strcmp(reason, reasons))
    problem = sprintf('%d of %d pairs without a warning (last: "%s")', nconv, neig, reason);
  end
  if ! isempty(problem) || c.nout < 4
    return;
  end
  info = out{4};
  wanted = neig;
  if ! (isstruct(info) && isscalar(info) && isequal(fieldnames(info), fields))
    problem = 'info is not a 1 x 1 struct of its fields';
  elseif ! (isempty(info.sturm) || (c.range && isequal(size(info.sturm), [1 2])) ...
            || (! c.range && isscalar(info.sturm))) || any(info.sturm != fix(info.sturm))
    problem = sprintf('info.sturm = %s (range %d)', mat2str(info.sturm), c.range);
  elseif ! (isempty(info.rigid) || (c.free && isscalar(info.rigid) && info.rigid >= 0 ...
                                    && info.rigid == fix(info.rigid) && info.rigid <= n))
    problem = sprintf('info.rigid = %s (free %d)', mat2str(info.rigid), c.free);
  elseif ! (isempty(info.shift) || ((c.free || c.range) && rows(info.shift) == 1 ...
                                    && columns(info.shift) <= 64 && all(isfinite(info.shift))))
    problem = sprintf('info.shift = %s (free %d, range %d)', mat2str(info.shift), c.free, ...
                      c.range);
  elseif ! any(strcmp(info.status, statuses))
    problem = sprintf('info.status "%s"', info.status);
  elseif ! any(strcmp(info.storage, {'band', 'sparse', ''})) ...
         || ! (isscalar(info.factor_entries) && info.factor_entries >= 0)
    problem = sprintf('info.storage "%s", factor_entries %s', info.storage, ...
                      mat2str(info.factor_entries));
  elseif ! isequal(size(info.residual), [1 nconv])
    problem = sprintf('info.residual is %s', mat2str(size(info.residual)));
  elseif ! (isscalar(info.n) && info.n >= 0 && info.n <= n)
    problem = sprintf('info.n = %s for %d DOFs', mat2str(info.n), n);
  elseif ! (isempty(info.K) || (issparse(info.K) && isequal(size(info.K), [n n]) && ...
                                issparse(info.M) && isequal(size(info.M), [n n])))
    problem = sprintf('info.K is %s, info.M %s for %d DOFs', mat2str(size(info.K)), ...
                      mat2str(size(info.M)), n);
  elseif strcmp(info.status, 'not_positive_definite') == isempty(info.row)
    problem = sprintf('status %s with row %s', info.status, mat2str(info.row));
  elseif ! (isscalar(info.element_type) && any(info.element_type == types))
    problem = sprintf('info.element_type = %s', mat2str(info.element_type));
  elseif c.valid && info.element_type == 0
    problem = 'a valid call with no element type';
  end
  if ! isempty(problem)
    return;
  end
  % A window holds the pairs between its two counts (for a window up to Inf
  % the second is that of the solver's last check); one up to Inf of a
  % valid model holds at least its finite pairs from wlo up.
  if c.range && numel(info.sturm) == 2 && all(info.sturm >= 0)
    wanted = min(neig, diff(info.sturm));
  elseif c.range
    wanted = nconv;   % the window's count is not known
  end
  if c.range && isinf(c.window(2)) && c.valid && c.same_model && numel(info.sturm) == 2 ...
     && info.sturm(1) >= 0
    wanted = max(wanted, min(neig, c.finite - info.sturm(1)));
  end
  if c.range && nconv < wanted && ! any(strcmp(reason, reasons))
    problem = sprintf('%d of %d pairs in the window without a warning (last: "%s")', nconv, ...
                      wanted, reason);
  elseif c.valid && c.settles && strcmp(info.status, 'converged') && nconv != wanted
    problem = sprintf('converged with %d of %d pairs', nconv, wanted);
  elseif c.range && isinf(c.window(2)) && c.valid && c.same_model ...
         && strcmp(info.status, 'pass_limit') && isstruct(c.options) ...
         && isfield(c.options, 'maxit') && isscalar(c.options.maxit) ...
         && double(c.options.maxit) >= 50
    % its runs ask for no more pairs than are left above wlo, and those
    % settle in at most some 20 passes
    problem = sprintf('a window up to Inf ran to its pass limit of %d (%d pairs)', ...
                      double(c.options.maxit), nconv);
  end
end

% ---- the run -------------------------------------------------------------

seed = env_number('FUZZ_SEED', 20240611);
calls = env_number('FUZZ_CALLS', 4000);
% The run in n shards (FUZZ_SHARDS), side by side: shard k (FUZZ_SHARD=k)
% makes the k-th of n slices of consecutive calls of the same sequence.
% FUZZ_SHARD=plan draws the whole sequence without making a call and leaves
% in the folder FUZZ_OUTCOMES the generator's state at the start of every
% slice and at the end, so that each shard starts at its slice at once; a
% shard without a plan draws the calls before its slice first. A shard whose
% calls are all consistent leaves in FUZZ_OUTCOMES what they ended in and
% the generator's state after its last call. FUZZ_SHARD=merge makes no call:
% it checks that every shard ended where the plan has the next slice start
% (so the shards, which ran their calls, drew what the plan drew without
% running any: together they made exactly the calls of the whole run), that
% each call was made once and that together they reached every outcome that
% the whole run must reach.
shards = env_number('FUZZ_SHARDS', 1);
step = getenv('FUZZ_SHARD');
outcomes = getenv('FUZZ_OUTCOMES');
if isempty(step)
  step = '1';
end
shard = str2double(step);
if ! (shards >= 1 && shards == fix(shards) && ...
      (any(strcmp(step, {'plan', 'merge'})) || (shard >= 1 && shard <= shards && shard == fix(shard))))
  error('fuzz_calls: FUZZ_SHARD=%s, FUZZ_SHARDS=%g: want plan, merge or a shard 1 to FUZZ_SHARDS', ...
        step, shards);
end
if any(strcmp(step, {'plan', 'merge'})) && isempty(outcomes)
  error('fuzz_calls: FUZZ_SHARD=%s without FUZZ_OUTCOMES, the folder of the shards'' files', step);
end
% The first call of each slice, and one past the last call.
starts = floor((0:shards) * calls / shards) + 1;
plan_file = fullfile(outcomes, sprintf('plan_%d_shards.txt', shards));
function file = shard_file(outcomes, k, n)
  file = fullfile(outcomes, sprintf('shard_%d_of_%d.txt', k, n));
end

seen = containers.Map();
function count(seen, key, n)
  if isKey(seen, key)
    seen(key) = seen(key) + n;
  else
    seen(key) = n;
  end
end

if strcmp(step, 'merge')
  plan = load(plan_file);
  if plan.seed != seed || plan.calls != calls || plan.shards != shards
    error('fuzz_calls: %s is of seed %d, %d calls, %d shards, not seed %d, %d calls', ...
          plan_file, plan.seed, plan.calls, plan.shards, seed, calls);
  end
  made = 0;
  for k = 1:shards
    file = shard_file(outcomes, k, shards);
    if ! exist(file, 'file')
      error('fuzz_calls: no outcomes of shard %d of %d: %s', k, shards, file);
    end
    r = load(file);
    if r.seed != seed || r.calls != calls || r.shard != k || r.shards != shards
      error('fuzz_calls: %s is of seed %d, %d calls, shard %d of %d, not seed %d, %d calls', ...
            file, r.seed, r.calls, r.shard, r.shards, seed, calls);
    end
    if ! isequal(r.state, plan.states(:, k + 1))
      error(['fuzz_calls: shard %d of %d did not end where the plan has the next slice ' ...
             'start: it drew other calls than the whole run'], k, shards);
    end
    if r.made != starts(k + 1) - starts(k)
      error('fuzz_calls: shard %d of %d made %d calls, not %d', k, shards, r.made, ...
            starts(k + 1) - starts(k));
    end
    made += r.made;
    for j = 1:numel(r.names)
      count(seen, r.names{j}, r.counts(j));
    end
  end
  printf('fuzz calls: seed %d, %d calls in %d shards, each ending where the next begins\n', ...
         seed, made, shards);
else
  rand('twister', seed);
  small = small_models();
  bar = struct('name', 'truss bar', 'args', {[{1}, small.bar, {[1 1; 0 1], small.mk}]}, ...
               'kr', [1 1; 0 1], 'M', diag(reshape(small.mk.', [], 1)));
  models = [reference_models(), {bar}];
  % The pairs of finite frequency: the rank of M at the free DOFs.
  for i = 1:numel(models)
    free = reshape(models{i}.kr.', [], 1) != 1;
    models{i}.finite = rank(full(models{i}.M(free, free)));
  end
  if ! isempty(outcomes)
    [~] = mkdir(outcomes);
  end

  if strcmp(step, 'plan')
    states = zeros(625, shards + 1, 'uint32');
    for k = 1:shards
      states(:, k) = rand('twister');
      for i = starts(k):starts(k + 1) - 1
        random_call(models{randi(numel(models))});
      end
    end
    states(:, end) = rand('twister');
    save('-text', plan_file, 'seed', 'calls', 'shards', 'states');
    printf('fuzz calls: seed %d, the starts of %d slices of %d calls: %s\n', seed, shards, ...
           calls, plan_file);
    return;
  end

  file = shard_file(outcomes, shard, shards);
  if ! isempty(outcomes) && exist(file, 'file')
    delete(file);
  end
  first = starts(shard);
  if shard > 1 && ! isempty(outcomes) && exist(plan_file, 'file')
    plan = load(plan_file);
    if plan.seed != seed || plan.calls != calls || plan.shards != shards
      error('fuzz_calls: %s is of seed %d, %d calls, %d shards, not seed %d, %d calls', ...
            plan_file, plan.seed, plan.calls, plan.shards, seed, calls);
    end
    rand('twister', plan.states(:, shard));
  else
    for i = 1:first - 1
      random_call(models{randi(numel(models))});
    end
  end

  log_file = getenv('FUZZ_LOG');
  failures = {};
  made = 0;
  slowest = zeros(0, 2);   % call number and seconds
  slowest_what = {};
  started = tic;
  for i = first:starts(shard + 1) - 1
    c = random_call(models{randi(numel(models))});
    made++;
    if ! isempty(log_file)
      fid = fopen(log_file, 'a');
      fprintf(fid, 'call %d: %s\n', i, call_text(c));
      fclose(fid);
    end
    call_started = tic;
    [err, out, warned] = run_call(c, {});
    [reason, problem] = call_reason(c, err, out, warned);
    if isempty(problem)
      problem = check_call(c, err, out, reason);
    end
    took = toc(call_started);
    if ! isempty(log_file)
      fid = fopen(log_file, 'a');
      fprintf(fid, '  %.3f s\n', took);
      fclose(fid);
    end
    if rows(slowest) < 5 || took > slowest(end, 2)
      slowest(end + 1, :) = [i, took];
      slowest_what{end + 1} = call_text(c);
      [~, order] = sort(slowest(:, 2), 'descend');
      order = order(1:min(5, end));
      slowest = slowest(order, :);
      slowest_what = slowest_what(order);
    end
    if ! isempty(problem)
      failures{end + 1} = sprintf('call %d (%s): %s', i, call_text(c), problem);
    end
    if ! isempty(err)
      count(seen, err.identifier, 1);
    else
      count(seen, 'success', 1);
      if c.nout == 4
        count(seen, ['status ' out{4}.status], 1);
      end
    end
    if ! isempty(warned)
      count(seen, warned, 1);
    end
    if ! isempty(reason) && ! strcmp(reason, warned)
      count(seen, reason, 1);
    end
  end
  seconds = toc(started);
  state = rand('twister');

  if shards == 1
    printf('fuzz calls: seed %d, %d calls in %.0f s\n', seed, calls, seconds);
  else
    printf('fuzz calls: seed %d, shard %d of %d: calls %d to %d of %d in %.0f s\n', seed, ...
           shard, shards, first, first + made - 1, calls, seconds);
  end
  printf('  the slowest calls:\n');
  for k = 1:rows(slowest)
    printf('  %7.2f s  call %d: %s\n', slowest(k, 2), slowest(k, 1), slowest_what{k});
  end
end

keys = seen.keys();
for k = 1:numel(keys)
  printf('  %-32s %6d\n', keys{k}, seen(keys{k}));
end
if ! strcmp(step, 'merge')
  if ! isempty(failures)
    error('%d of %d calls inconsistent:\n%s', numel(failures), made, ...
          strjoin(failures(1:min(end, 40)), "\n"));
  end
  if ! isempty(outcomes)
    names = keys;
    counts = cellfun(@(key) seen(key), keys);
    save('-text', file, 'seed', 'calls', 'shard', 'shards', 'made', 'state', 'names', 'counts');
  end
end
% The mix reaches every outcome that it is built to reach: checked on the
% whole run, or on the shards together.
if shards == 1 || strcmp(step, 'merge')
  wanted = {'success', 'torvak_s:nargout', 'torvak_s:nargin', 'torvak_s:notNumeric', ...
            'torvak_s:size', 'torvak_s:value', 'torvak_s:options', 'torvak_s:noMemory', ...
            'status converged', 'status pass_limit', 'status not_positive_definite', ...
            'status no_vectors', 'torvak_s:noModes', 'torvak_s:passLimit', ...
            'torvak_s:fewerModes', 'torvak_s:rangeCapped', 'torvak_s:elementSkipped'};
  missing = wanted(! cellfun(@(w) isKey(seen, w), wanted));
  if ! isempty(missing)
    error('no call of %d ended in: %s', calls, strjoin(missing, ', '));
  end
else
  printf('fuzz calls: the outcomes of the %d shards together are checked by FUZZ_SHARD=merge\n', ...
         shards);
end
