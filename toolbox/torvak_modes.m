function [omega, modes, info] = torvak_modes(model, k, varargin)
% TORVAK_MODES  Lowest natural vibration modes of a model held in a struct.
%
%   omega = torvak_modes(model, k)
%   [omega, modes] = torvak_modes(model, k)
%   [omega, modes, info] = torvak_modes(model, k, name, value, ...)
%
%   The front end of torvak_s for new scripts: the model comes as one
%   struct, the options as name, value pairs, and the defaults are those
%   of a new analysis: the Lanczos solver and no progress report. It calls
%   torvak_s once, with as many outputs as it needs for the ones asked
%   for, and returns the same values: the bits of the equivalent torvak_s
%   call with the same options.
%
%   INPUTS
%
%   model   a 1 x 1 struct with the matrices of torvak_s (see help
%           torvak_s, INPUTS), the field names in lower case:
%     xy       nnode x ncoor, node coordinates            (needed)
%     km       nelem x nenode, incidences                 (needed)
%     ep       nelem x nepar, element parameters          (needed)
%     kr       nnode x ndof, supports (1 = supported)     (needed)
%     mk       nnode x ndof, nodal masses                 (optional)
%     sc       nnode x ndof, nodal springs                (optional)
%     density  the element masses, as the option density  (optional)
%           An absent or empty mk or sc counts as zeros, an absent or
%           empty density as none. Other fields are ignored, so a model
%           may carry names or groups of its own; a field that differs
%           from one of the names above only in case (XY, Density) is an
%           error.
%           A model with one node and one coordinate (a 1 x 1 xy) is passed
%           to torvak_s in its counts form, every other one in its matrix
%           form; the counts then come from the shapes of the matrices.
%   k       number of wanted modes (lowest first), as neig of torvak_s.
%
%   OPTIONS (name, value pairs; the names in any case)
%
%   The names and values are those of the options struct of torvak_s
%   (help torvak_s, OPTIONS), which checks the values; this list follows
%   it:
%
%   'solver'     'lanczos' (default here) or 'inverse' (the default of
%                torvak_s, whose results match earlier ones to the bit)
%   'report'     false (default here) or true: the German progress report
%   'normalise'  'length' (default) or 'mass'; 'normalize' is the same
%                option
%   'tol', 'maxit', 'threads', 'renumber'   as in torvak_s
%   'density'    as in torvak_s; giving it both here and as the field
%                model.density is the error torvak_modes:option (an
%                empty value here leaves the model's)
%   'mass'       'consistent' (default) or 'lumped'
%   'storage'    'auto' (default), 'band' or 'sparse', as in torvak_s
%   'free'       false (default) or true: K may be singular (a model held
%                nowhere); the rigid-body modes come first, info.rigid
%                counts them
%   'range'      [wlo whi] in rad/s, whi may be Inf: the modes in that
%                window, at most k of them, the lowest; info.sturm holds
%                the counts below wlo^2 and whi^2, and torvak_s warns
%                torvak_s:rangeCapped when the window holds more than k
%   'storage', 'free' and 'range' need the Lanczos solver, the default
%   here; with 'solver', 'inverse' free and range are the error
%   torvak_s:options.
%
%   An empty value ([] or '') keeps the default, the one of this list for
%   solver and report. A name given twice takes its last value. Names and
%   text values may be MATLAB strings ("solver", "inverse") as well.
%
%   OUTPUTS
%
%   omega   1 x nconv, circular frequencies in rad/s, lowest first: a row,
%           as omega of torvak_s (nconv = numel(omega), the number of
%           modes found, can be less than k; torvak_s then warns).
%   modes   (nnode*ndof) x nconv, column i the mode shape of omega(i), as
%           modes of torvak_s.
%   info    the struct info of torvak_s (status, residual, K, M, ...).
%           torvak_s keeps K and M for it only when info is asked for.
%
%   ERRORS AND WARNINGS
%
%   The errors and warnings of torvak_s pass through unchanged, with their
%   identifiers (torvak_s:size, torvak_s:options, torvak_s:noModes, ...)
%   and German messages. The errors of torvak_modes itself:
%
%   torvak_modes:nargin   fewer than two inputs.
%   torvak_modes:model    model is not a 1 x 1 struct, lacks one of xy,
%                         km, ep, kr, or has one of the field names above
%                         in another case.
%   torvak_modes:option   an odd number of name, value arguments, a name
%                         that is not text, an unknown name, or density
%                         both in the model and as an option.
%
%   EXAMPLE
%
%     % A plane truss bar of length 2 with EA = 8, node 1 fixed, node 2
%     % moving along the bar with the mass 0.5.
%     bar = struct('xy', [0 0; 2 0], 'km', [1 2], 'ep', 8, ...
%                  'kr', [1 1; 0 1], 'mk', [0 0; 0.5 0]);
%     omega = torvak_modes(bar, 1)                 % sqrt(EA/(L*m)) = 2.8284
%     % Its own mass 0.25 per unit length instead, lumped, by inverse
%     % iteration, modes of unit modal mass:
%     bar.mk = [];
%     [omega, modes] = torvak_modes(bar, 1, 'density', 0.25, 'Mass', ...
%                                   'lumped', 'solver', 'inverse', ...
%                                   'normalize', 'mass')   % omega = 4
%
%   See also TORVAK_S, TORVAK_PLOT, TORVAK_MODAL, TORVAK_DIRECTION.

  if nargin < 2
    error('torvak_modes:nargin', 'torvak_modes: a model and the number of modes k are needed.');
  end
  opts = read_options(varargin);
  m = read_model(model);
  if ~isempty(m.density)
    if isfield(opts, 'density') && ~isempty(opts.density)
      error('torvak_modes:option', ['torvak_modes: density is given both in the ' ...
            'model and as an option.']);
    end
    opts.density = m.density;
  end

  if numel(m.xy) == 1
    % torvak_s takes a 1 x 1 second argument as the first count
    args = {k, 1, size(m.kr, 2), size(m.km, 2), size(m.ep, 2), size(m.km, 1), 1, ...
            m.xy, m.km, m.ep, m.kr};
  else
    args = {k, m.xy, m.km, m.ep, m.kr};
  end
  if ~isempty(m.sc)
    if isempty(m.mk)
      m.mk = zeros(size(m.kr));
    end
    args = [args, {m.mk, m.sc}];
  elseif ~isempty(m.mk)
    args = [args, {m.mk}];
  end
  args{end + 1} = opts;

  % torvak_s returns at least nconv and omega, modes and info on request;
  % its errors and warnings reach the caller as they are.
  if nargout <= 1
    [~, omega] = torvak_s(args{:});
  elseif nargout == 2
    [~, omega, modes] = torvak_s(args{:});
  else
    [~, omega, modes, info] = torvak_s(args{:});
  end
end

% The fields of the model, the optional ones [] where absent.
function m = read_model(model)
  if ~isstruct(model) || numel(model) ~= 1
    error('torvak_modes:model', 'torvak_modes: the model must be a 1 x 1 struct.');
  end
  names = {'xy', 'km', 'ep', 'kr', 'mk', 'sc', 'density'};
  given = fieldnames(model);
  for i = 1:numel(given)
    j = find(strcmpi(given{i}, names));
    if ~isempty(j) && ~strcmp(given{i}, names{j})
      error('torvak_modes:model', ['torvak_modes: the model has a field %s; its ' ...
            'name must be %s.'], given{i}, names{j});
    end
  end
  for i = 1:numel(names)
    if isfield(model, names{i})
      m.(names{i}) = model.(names{i});
    elseif i <= 4
      error('torvak_modes:model', 'torvak_modes: the model has no field %s.', names{i});
    else
      m.(names{i}) = [];
    end
  end
end

% The options struct for torvak_s: its own field names, the defaults of
% torvak_modes where no value (or an empty one) is given.
function opts = read_options(args)
  if mod(numel(args), 2) ~= 0
    error('torvak_modes:option', 'torvak_modes: options come as name, value pairs.');
  end
  known = {'report', 'threads', 'tol', 'maxit', 'normalise', 'solver', 'renumber', ...
           'density', 'mass', 'storage', 'free', 'range'};
  opts = struct('solver', 'lanczos', 'report', false);
  for i = 1:2:numel(args)
    name = text_of(args{i});
    if ~ischar(name) || size(name, 1) ~= 1
      error('torvak_modes:option', 'torvak_modes: an option name must be text.');
    end
    field = lower(name);
    if strcmp(field, 'normalize')
      field = 'normalise';
    end
    if ~any(strcmp(field, known))
      error('torvak_modes:option', 'torvak_modes: unknown option %s.', name);
    end
    value = text_of(args{i + 1});
    if isempty(value) && any(strcmp(field, {'solver', 'report'}))
      value = default_of(field);
    end
    opts.(field) = value;
  end
end

% A MATLAB string scalar as char, as torvak_s reads text; anything else
% as it is.
function v = text_of(v)
  if isa(v, 'string') && numel(v) == 1
    v = char(v);
  end
end

function value = default_of(field)
  if strcmp(field, 'solver')
    value = 'lanczos';
  else
    value = false;
  end
end
