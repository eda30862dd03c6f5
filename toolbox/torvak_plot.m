function h = torvak_plot(xy, km, mode, ndof, varargin)
% TORVAK_PLOT  Draw a mode shape of a torvak_s model over the model at rest.
%
%   h = torvak_plot(xy, km, mode, ndof)
%   h = torvak_plot(xy, km, mode, ndof, name, value, ...)
%   h = torvak_plot(xy, km, modes, ndof, 'Mode', i, 'Omega', omega, ...)
%   h = torvak_plot(..., 'File', 'mode1.png')
%
%   Draws the mesh at rest (grey, dashed, under the displaced lines) and
%   the mesh displaced by one mode shape (blue) into the current axes, or
%   into the axes given by the option 'Parent'. The element family is told
%   from the sizes of the model as torvak_s tells it: the coordinates per
%   node (columns of xy), the DOFs per node (ndof) and the nodes per
%   element (columns of km). Like plot, it replaces what the axes hold
%   unless hold is on. With 'Omega' (and 'Mode') it titles the drawing
%   with the mode number and its frequency in Hz; with 'File' it writes
%   the picture into a PNG file, also where there is no display.
%
%   INPUTS
%
%   xy      nnode x ncoor, node coordinates, as given to torvak_s.
%   km      nelem x nenode, incidences, as given to torvak_s (a value v is
%           node fix(v + 0.1), as there).
%   mode    a vector of nnode*ndof values, usually a column of the output
%           modes of torvak_s: entry (node-1)*ndof + dof is DOF dof of that
%           node. With the option 'Mode' it may be the whole output modes
%           instead, nnode*ndof rows, one column per mode: column i is
%           drawn.
%   ndof    DOFs per node (the columns of kr).
%
%   OPTIONS (name, value pairs; the names in any case)
%
%   'Scale'      the largest translation of the mode is drawn as Scale
%                times the model size (default 0.1). The model size is
%                the largest side of the box around the nodes,
%                max(max(xy) - min(xy)), or 1 if all nodes coincide. The
%                translation of a node is the length of its vector of
%                displacements (ux, uy, uz); rotations do not count. A
%                negative Scale draws the mode with its sign reversed.
%   'Parent'     the axes to draw into (default: the current axes).
%   'Undeformed' true (default) or false: false leaves out the mesh at
%                rest.
%   'Markers'    'auto' (default), 'on' or 'off' (also true or false):
%                markers at the displaced nodes. 'auto' draws them for
%                line models (bars, beams, frames) unless more than half
%                of the nodes are intermediate ones (a node of exactly two
%                elements that lies between them on a straight line, as in
%                a beam or a member divided into many elements), and never
%                for patches and the field; 'on' draws them for every
%                family (for the field at the nodes at rest).
%   'Mode'       the number i of the mode drawn, a whole number >= 1: with
%                a matrix of modes it selects column i; it enters the title
%                ('Mode i', or 'Mode i: f Hz' with 'Omega').
%   'Omega'      the circular frequency of the drawn mode in rad/s, >= 0,
%                or the whole output omega of torvak_s, of which element i
%                of 'Mode' is taken (a vector needs 'Mode'). The title then
%                gives f = omega/(2*pi) in Hz with four significant digits:
%                'Mode 2: 6.482 Hz' (without 'Mode': '6.482 Hz').
%   'File'       the name of a PNG file to write the picture into once it
%                is drawn. Without 'Parent', torvak_plot draws into an
%                invisible figure of its own, prints it and closes it, so
%                no window opens and no display is needed: the handles of
%                h are then [] and only h.scale remains. With 'Parent' it
%                prints the whole figure of those axes (with all its
%                subplots) and leaves it open. In Octave a figure of the
%                gnuplot toolkit is printed with the device -dpngcairo
%                (gnuplot's PNG terminal, no Ghostscript needed), others
%                with -dpng; torvak_plot's own figure uses the gnuplot
%                toolkit when Octave has no window system (no display) or
%                gnuplot is the toolkit in use.
%   'Size'       [width height] of the picture written by 'File', in
%                inches: the figure's size on screen and on paper
%                (default 6 x 4.5 for torvak_plot's own figure; with
%                'Parent' the figure keeps its size unless Size is given).
%
%   ELEMENT FAMILIES
%
%   ncoor ndof nodes   types          drawn as
%     2     2    2     10             lines between the displaced nodes
%     3     3    2     110            the same in 3D
%     1     2    2     15 17 10015    lines along x with the deflection w
%                                     upwards (x, scale*w); the rotation
%                                     th is not drawn
%     2     3    2     20 10020       lines between the displaced nodes
%                                     (ux, uy); the rotation th is not
%                                     drawn, the members stay straight
%     3     6    2     120            the same in 3D (ux, uy, uz)
%     2     2    3     1036           patches: the displaced triangles
%                                     filled, the ones at rest outlined
%     2     2    8     1416           patches, each outline through the
%                                     corners and mid-side nodes in turn,
%                                     1 5 2 8 4 6 3 7
%     2     1    6     2036           the value of the field is no
%                                     displacement: the mesh at rest,
%                                     each outline 1 4 2 5 3 6, filled in
%                                     the colours of the mode (see below)
%
%   The field of type 2036 fills each triangle with four flat-coloured
%   ones (between a corner and its two mid-side nodes, and between the
%   mid-side nodes), each in the colour of the mean value of its three
%   nodes; the colour limits of the axes (CLim) are set to the smallest and
%   largest value of the mode. colormap and colorbar work as usual.
%
%   Plane models are drawn in 2D with equal units (axis equal). The line
%   models of beams are drawn in 2D too, the deflection to the scale of
%   the length, but the axes keep their automatic limits. Models with
%   three coordinates are shown in 3D (view(3)): the limits of x, y and z
%   span the same length, 5 % more than the largest side of the box around
%   the model at rest and displaced (and what the axes held before, under
%   hold on), centred on it, so that the three axes share one scale in the
%   cube of the 3D box and the model fills it (axis equal would shrink the
%   box with the gnuplot toolkit). A title is set after the axes are
%   scaled, so that it stays above them.
%
%   OUTPUTS
%
%   h       a struct of graphics handles and the scale:
%     undeformed   the mesh at rest: one line object (all elements,
%                  separated by NaN) or one patch object (for type 2036
%                  the outlines of the elements); [] when 'Undeformed' is
%                  false
%     deformed     the displaced mesh: one line or patch object; for type
%                  2036 the patch of the coloured triangles
%     nodes        the node markers (one line object without lines), []
%                  when none are drawn (see 'Markers')
%     title        the title text object, [] without 'Mode' and 'Omega'
%     scale        the factor the mode was multiplied by: a node is drawn
%                  at xy + scale*(its translation). 0 for a mode without
%                  any translation (all zeros, or only rotations; the mesh
%                  is then drawn at rest) and for type 2036.
%
%   ERRORS
%
%   torvak_plot:nargin    fewer than four inputs.
%   torvak_plot:element   ncoor, ndof and the nodes per element match no
%                         element type.
%   torvak_plot:mode      mode is not a real vector of nnode*ndof finite
%                         values (with 'Mode': nor a matrix of nnode*ndof
%                         rows with a column i).
%   torvak_plot:km        a node number of km lies outside 1 ... nnode.
%   torvak_plot:option    an unknown option, a missing value, or a bad one
%                         (also: a vector 'Omega' without 'Mode', or a
%                         'Mode' beyond its end).
%
%   EXAMPLE
%
%     % The first modes of a cantilever of 10 beam elements.
%     xy = linspace(0, 1, 11)';  km = [(1:10)' (2:11)'];
%     ep = repmat([1 1], 10, 1);  kr = zeros(11, 2);  kr(1, :) = 1;
%     [nconv, omega, modes] = torvak_s(2, xy, km, ep, kr);
%     h = torvak_plot(xy, km, modes, 2, 'Mode', 1, 'Omega', omega, ...
%                     'Scale', 0.2);           % titled 'Mode 1: 0.5596 Hz'
%     % the second one into a PNG file, without a window
%     torvak_plot(xy, km, modes, 2, 'Mode', 2, 'Omega', omega, ...
%                 'File', 'cantilever_mode2.png');
%
%   See also TORVAK_S, TORVAK_MODES.

  if nargin < 4
    error('torvak_plot:nargin', 'torvak_plot: xy, km, mode and ndof are needed.');
  end
  opt = read_options(varargin);
  [nnode, ncoor] = size(xy);
  nenode = size(km, 2);
  [kind, moves] = family(ncoor, ndof, nenode);
  mode = pick_mode(mode, nnode * ndof, opt.mode);
  km = fix(double(km) + 0.1);
  if any(km(:) < 1 | km(:) > nnode)
    error('torvak_plot:km', 'torvak_plot: node numbers of km must lie in 1 ... %d.', nnode);
  end
  label = title_text(opt);

  if ~isempty(opt.file) && isempty(opt.parent)
    % a figure of its own, never shown: printed, then closed, and the
    % current figure again the one before
    current = get(0, 'CurrentFigure');
    fig = own_figure(opt.size);
    try
      h = draw(axes('Parent', fig), xy, km, mode, ndof, kind, moves, opt, label);
      write_png(fig, opt.file);
    catch err
      close_own(fig, current);
      rethrow(err);
    end
    close_own(fig, current);
    h.undeformed = [];  h.deformed = [];  h.nodes = [];  h.title = [];
    return;
  end
  if isempty(opt.parent)
    ax = newplot();
  else
    ax = newplot(opt.parent);
  end
  if ~isempty(opt.size)
    set_size(ancestor(ax, 'figure'), opt.size);   % before axis equal lays out the axes
  end
  h = draw(ax, xy, km, mode, ndof, kind, moves, opt, label);
  if ~isempty(opt.file)
    write_png(ancestor(ax, 'figure'), opt.file);
  end
end

% Draws the mode into the axes ax (prepared by newplot).
function h = draw(ax, xy, km, mode, ndof, kind, moves, opt, label)
  [nnode, ncoor] = size(xy);
  nenode = size(km, 2);
  xy = double(xy);
  u = reshape(double(mode), ndof, nnode).';     % row k: the DOFs of node k
  held = ishold(ax);
  h = struct('undeformed', [], 'deformed', [], 'nodes', [], 'title', [], 'scale', 0);
  if strcmp(kind, 'field')
    % Four triangles per element (a corner and its two mid-sides, and the
    % middle one), each in the mean colour of its nodes: every toolkit draws
    % flat colours, not all interpolate them.
    f = reshape(km(:, [1 4 6, 4 2 5, 6 5 3, 4 5 6]).', 3, []).';
    h.deformed = patch('Parent', ax, 'Faces', f, 'Vertices', xy, 'FaceColor', 'flat', ...
                       'FaceVertexCData', mean(u(f), 2), 'EdgeColor', 'none');
    if opt.undeformed
      h.undeformed = patch('Parent', ax, 'Faces', km(:, [1 4 2 5 3 6]), 'Vertices', xy, ...
                           'FaceColor', 'none', 'EdgeColor', 'k');
    end
    if strcmp(opt.markers, 'on')
      h.nodes = markers(ax, xy);
    end
    if max(u) > min(u)
      set(ax, 'CLim', [min(u) max(u)]);
    end
    axis(ax, 'equal');
    h.title = set_title(ax, label);
    return;
  end

  % A beam lies along x at rest; its deflection w is drawn upwards.
  t = u(:, moves);
  if strcmp(kind, 'beam')
    rest = [xy, zeros(nnode, 1)];
    d = [zeros(nnode, 1), t];
  else
    rest = xy;
    d = t;
  end
  size_model = max(max(xy, [], 1) - min(xy, [], 1));
  if isempty(size_model) || size_model == 0
    size_model = 1;
  end
  largest = max([0; sqrt(sum(t .^ 2, 2))]);
  if largest > 0
    h.scale = opt.scale * size_model / largest;
  end
  moved = rest + h.scale * d;

  if ~strcmp(kind, 'patches')
    % the model at rest first, under the displaced one
    if opt.undeformed
      h.undeformed = line_object(ax, rest, km, 'LineStyle', '--', 'LineWidth', 1, ...
                                 'Color', [0.55 0.55 0.55]);
    end
    h.deformed = line_object(ax, moved, km, 'Color', 'b', 'LineWidth', 1.5);
    show = strcmp(opt.markers, 'on') || ...
           (strcmp(opt.markers, 'auto') && intermediate_nodes(rest, km) <= nnode / 2);
  else
    if nenode == 8
      km = km(:, [1 5 2 8 4 6 3 7]);
    end
    h.deformed = patch('Parent', ax, 'Faces', km, 'Vertices', moved, ...
                       'FaceColor', [0.8 0.87 1], 'EdgeColor', 'b');
    % Outlines at rest on top, so that the filled faces do not hide them.
    if opt.undeformed
      h.undeformed = patch('Parent', ax, 'Faces', km, 'Vertices', rest, 'FaceColor', 'none', ...
                           'EdgeColor', [0.45 0.45 0.45], 'LineStyle', '--');
    end
    show = strcmp(opt.markers, 'on');
  end
  if show
    h.nodes = markers(ax, moved);
  end
  if ncoor == 3
    view(ax, 3);
    cube_limits(ax, [rest; moved], held, [h.undeformed; h.deformed; h.nodes]);
  elseif ~strcmp(kind, 'beam')
    axis(ax, 'equal');
  end
  h.title = set_title(ax, label);
end

% The number of nodes that belong to exactly two elements and lie between
% their other ends on a straight line (at rest): the nodes that divide a
% member into elements.
function n = intermediate_nodes(p, km)
  n = 0;
  nnode = size(p, 1);
  ends = [km(:, 1); km(:, 2)];
  other = [km(:, 2); km(:, 1)];
  count = accumarray(ends, 1, [nnode, 1]);
  for k = find(count == 2).'
    q = other(ends == k);
    a = p(q(1), :) - p(k, :);
    b = p(q(2), :) - p(k, :);
    la = sqrt(sum(a .^ 2));
    lb = sqrt(sum(b .^ 2));
    % a and b opposite: a.b = -|a||b|
    if la > 0 && lb > 0 && a * b.' <= -(1 - 1e-9) * la * lb
      n = n + 1;
    end
  end
end

% Limits of x, y and z that span the same length, 5 % beyond the largest
% side of the box around the points p (and, under hold, the points of the
% lines and patches the axes held before), centred on it: equal units
% along the three axes, filling the box.
function cube_limits(ax, p, held, drawn)
  if held
    children = get(ax, 'Children');
    for i = 1:numel(children)
      c = children(i);
      if any(c == drawn)
        continue;
      end
      switch get(c, 'Type')
        case 'line'
          x = get(c, 'XData');
          z = get(c, 'ZData');
          if isempty(z)
            z = zeros(size(x));
          end
          q = [x(:), reshape(get(c, 'YData'), [], 1), z(:)];
        case 'patch'
          q = get(c, 'Vertices');
          q = [q, zeros(size(q, 1), 3 - size(q, 2))];
        otherwise
          q = zeros(0, 3);
      end
      p = [p; q(all(isfinite(q), 2), :)];
    end
  end
  lo = min(p, [], 1);
  hi = max(p, [], 1);
  half = 0.525 * max(hi - lo);
  if half == 0
    half = 0.5;
  end
  mid = (lo + hi) / 2;
  set(ax, 'XLim', mid(1) + [-half half], 'YLim', mid(2) + [-half half], ...
          'ZLim', mid(3) + [-half half]);
end

function hl = markers(ax, p)
  hl = line_object(ax, p, [], 'LineStyle', 'none', 'Marker', 'o', 'MarkerSize', 3, ...
                   'Color', 'b', 'MarkerFaceColor', 'b');
end

function ht = set_title(ax, label)
  ht = [];
  if ~isempty(label)
    title(ax, label);
    ht = get(ax, 'Title');
  end
end

% The title of the options Mode and Omega, '' without them.
function label = title_text(opt)
  w = opt.omega;
  if numel(w) > 1
    if isempty(opt.mode)
      error('torvak_plot:option', 'torvak_plot: option Omega with several values needs Mode.');
    end
    if opt.mode > numel(w)
      error('torvak_plot:option', 'torvak_plot: option Mode %d, but Omega holds %d values.', ...
            opt.mode, numel(w));
    end
    w = w(opt.mode);
  end
  if isempty(w) && isempty(opt.mode)
    label = '';
  elseif isempty(w)
    label = sprintf('Mode %d', opt.mode);
  elseif isempty(opt.mode)
    label = sprintf('%.4g Hz', w / (2 * pi));
  else
    label = sprintf('Mode %d: %.4g Hz', opt.mode, w / (2 * pi));
  end
end

% The mode to draw: the vector itself, or column i of a matrix of modes
% with the option Mode.
function v = pick_mode(mode, n, i)
  bad = ~isnumeric(mode) || ~isreal(mode) || isempty(mode) || ndims(mode) > 2;
  if ~bad && ~isempty(i) && ~isvector(mode) && size(mode, 1) == n
    if i > size(mode, 2)
      error('torvak_plot:mode', 'torvak_plot: Mode %d, but modes has %d columns.', ...
            i, size(mode, 2));
    end
    mode = mode(:, i);
  end
  if bad || ~isvector(mode) || numel(mode) ~= n || ~all(isfinite(mode))
    error('torvak_plot:mode', ...
          'torvak_plot: mode must be a real vector of nnode*ndof = %d finite values.', n);
  end
  v = mode;
end

% An invisible figure for the option File. In Octave without a window
% system only the gnuplot toolkit draws.
function fig = own_figure(size_in)
  % (the gnuplot toolkit is chosen here: no need to warn about it)
  state = warning('off', 'Octave:gnuplot-graphics');
  fig = figure('Visible', 'off');
  if exist('OCTAVE_VERSION', 'builtin') && ~strcmp(get(fig, '__graphics_toolkit__'), 'gnuplot') ...
     && ~have_window_system()
    graphics_toolkit(fig, 'gnuplot');
  end
  warning(state);
  if isempty(size_in)
    size_in = [6 4.5];
  end
  set_size(fig, size_in);
end

% The figure's size on screen and on paper, [w h] inches: the axes lay
% themselves out (axis equal picks its limits) for the size on screen,
% print takes the one on paper.
function set_size(fig, size_in)
  units = get(fig, 'Units');
  set(fig, 'Units', 'inches');
  where = get(fig, 'Position');
  set(fig, 'Position', [where(1:2) size_in]);
  set(fig, 'Units', units);
  set(fig, 'PaperUnits', 'inches', 'PaperPosition', [0 0 size_in]);
end

function close_own(fig, current)
  close(fig);
  if ~isempty(current) && ishghandle(current)
    set(0, 'CurrentFigure', current);
  end
end

% Prints the figure fig into the PNG file name.
function write_png(fig, name)
  device = '-dpng';
  state = warning();
  if exist('OCTAVE_VERSION', 'builtin') && strcmp(get(fig, '__graphics_toolkit__'), 'gnuplot')
    % gnuplot's cairo terminal writes the PNG itself, without Ghostscript
    device = '-dpngcairo';
    warning('off', 'print:nogs');
    warning('off', 'Octave:gnuplot-graphics');
  end
  try
    print(fig, name, device);
  catch err
    warning(state);
    rethrow(err);
  end
  warning(state);
end

% The family of (ncoor, ndof, nodes per element): 'lines', 'beam' (lines
% in the x-w plane), 'patches' or 'field', and the DOFs that translate.
function [kind, moves] = family(ncoor, ndof, nenode)
  key = [ncoor, ndof, nenode];
  table = {[2 2 2], 'lines', 1:2;  [3 3 2], 'lines', 1:3;  [1 2 2], 'beam', 1;
           [2 3 2], 'lines', 1:2;  [3 6 2], 'lines', 1:3;  [2 2 3], 'patches', 1:2;
           [2 2 8], 'patches', 1:2;  [2 1 6], 'field', []};
  for i = 1:size(table, 1)
    if isequal(key, table{i, 1})
      kind = table{i, 2};
      moves = table{i, 3};
      return;
    end
  end
  error('torvak_plot:element', ['torvak_plot: %d coordinates, %d DOFs per node and %d ' ...
        'nodes per element match no element type (see help torvak_s).'], ncoor, ndof, nenode);
end

% One line object through the points p(km(e, 1), :) to p(km(e, 2), :) of
% each element e, the elements separated by NaN; with km = [] through the
% points themselves.
function hl = line_object(ax, p, km, varargin)
  if isempty(km)
    c = p.';
  else
    c = zeros(size(p, 2), 3 * size(km, 1));
    c(:, 1:3:end) = p(km(:, 1), :).';
    c(:, 2:3:end) = p(km(:, 2), :).';
    c(:, 3:3:end) = NaN;
  end
  args = {'XData', c(1, :), 'YData', c(2, :)};
  if size(c, 1) == 3
    args = [args, {'ZData', c(3, :)}];
  end
  hl = line(args{:}, 'Parent', ax, varargin{:});
end

function opt = read_options(args)
  opt = struct('scale', 0.1, 'parent', [], 'undeformed', true, 'markers', 'auto', ...
               'mode', [], 'omega', [], 'file', '', 'size', []);
  if mod(numel(args), 2) ~= 0
    error('torvak_plot:option', 'torvak_plot: options come as name, value pairs.');
  end
  for i = 1:2:numel(args)
    name = args{i};
    value = args{i + 1};
    if ~ischar(name)
      error('torvak_plot:option', 'torvak_plot: an option name must be text.');
    end
    switch lower(name)
      case 'scale'
        ok = isnumeric(value) && isreal(value) && isscalar(value) && isfinite(value);
        value = double(value);
      case 'parent'
        ok = isscalar(value) && ishghandle(value) && strcmp(get(value, 'type'), 'axes');
      case 'undeformed'
        ok = is_flag(value);
        value = logical(value);
      case 'markers'
        if is_flag(value)
          choices = {'off', 'on'};
          value = choices{double(value) + 1};
          ok = true;
        else
          ok = ischar(value) && any(strcmpi(value, {'on', 'off', 'auto'}));
          value = lower(value);
        end
      case 'mode'
        ok = isnumeric(value) && isreal(value) && isscalar(value) && isfinite(value) ...
             && value >= 1 && value == fix(value);
        value = double(value);
      case 'omega'
        ok = isnumeric(value) && isreal(value) && isvector(value) && all(isfinite(value)) ...
             && all(value >= 0);
        value = double(value);
      case 'file'
        ok = ischar(value) && size(value, 1) == 1;
      case 'size'
        ok = isnumeric(value) && isreal(value) && numel(value) == 2 && all(isfinite(value)) ...
             && all(value > 0);
        value = double(value(:).');
      otherwise
        error('torvak_plot:option', 'torvak_plot: unknown option %s.', name);
    end
    if ~ok
      error('torvak_plot:option', 'torvak_plot: option %s has a bad value.', name);
    end
    opt.(lower(name)) = value;
  end
end

function ok = is_flag(value)
  ok = (islogical(value) || isnumeric(value)) && isscalar(value) && (value == 0 || value == 1);
end
