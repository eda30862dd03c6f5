function h = torvak_plot(xy, km, mode, ndof, varargin)
% TORVAK_PLOT  Draw a mode shape of a torvak_s model over the model at rest.
%
%   h = torvak_plot(xy, km, mode, ndof)
%   h = torvak_plot(xy, km, mode, ndof, name, value, ...)
%
%   Draws the mesh at rest (thin, grey, dashed) and the mesh displaced by
%   one mode shape (blue) into the current axes, or into the axes given by
%   the option 'Parent'. The element family is told from the sizes of the
%   model as torvak_s tells it: the coordinates per node (columns of xy),
%   the DOFs per node (ndof) and the nodes per element (columns of km).
%   Like plot, it replaces what the axes hold unless hold is on.
%
%   INPUTS
%
%   xy      nnode x ncoor, node coordinates, as given to torvak_s.
%   km      nelem x nenode, incidences, as given to torvak_s (a value v is
%           node fix(v + 0.1), as there).
%   mode    a vector of nnode*ndof values, usually a column of the output
%           modes of torvak_s: entry (node-1)*ndof + dof is DOF dof of that
%           node.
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
%   Models with three coordinates are shown in 3D (view(3)); plane models
%   and the line models of beams in 2D. The axes of every model but the
%   beams are set to equal units (axis equal); the deflection of a beam is
%   drawn to the scale of its length as well, but the axes keep their
%   automatic limits.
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
%     nodes        the displaced nodes (markers) of line models, [] for
%                  patches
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
%                         values.
%   torvak_plot:km        a node number of km lies outside 1 ... nnode.
%   torvak_plot:option    an unknown option, a missing value, or a bad one.
%
%   EXAMPLE
%
%     % The first mode of a cantilever of 10 beam elements.
%     xy = linspace(0, 1, 11)';  km = [(1:10)' (2:11)'];
%     ep = repmat([1 1], 10, 1);  kr = zeros(11, 2);  kr(1, :) = 1;
%     [nconv, omega, modes] = torvak_s(1, xy, km, ep, kr);
%     h = torvak_plot(xy, km, modes(:, 1), 2, 'Scale', 0.2);
%     title(sprintf('%.3f Hz', omega(1) / (2 * pi)));
%
%   See also TORVAK_S.

  if nargin < 4
    error('torvak_plot:nargin', 'torvak_plot: xy, km, mode and ndof are needed.');
  end
  opt = read_options(varargin);
  [nnode, ncoor] = size(xy);
  nenode = size(km, 2);
  [kind, moves] = family(ncoor, ndof, nenode);
  if ~isnumeric(mode) || ~isreal(mode) || ~isvector(mode) || numel(mode) ~= nnode * ndof ...
     || ~all(isfinite(mode))
    error('torvak_plot:mode', ...
          'torvak_plot: mode must be a real vector of nnode*ndof = %d finite values.', ...
          nnode * ndof);
  end
  km = fix(double(km) + 0.1);
  if any(km(:) < 1 | km(:) > nnode)
    error('torvak_plot:km', 'torvak_plot: node numbers of km must lie in 1 ... %d.', nnode);
  end
  xy = double(xy);
  u = reshape(double(mode), ndof, nnode).';     % row k: the DOFs of node k
  if isempty(opt.parent)
    ax = newplot();
  else
    ax = newplot(opt.parent);
  end

  h = struct('undeformed', [], 'deformed', [], 'nodes', [], 'scale', 0);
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
    if max(u) > min(u)
      set(ax, 'CLim', [min(u) max(u)]);
    end
    axis(ax, 'equal');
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
    if opt.undeformed
      h.undeformed = line_object(ax, rest, km, 'LineStyle', '--', 'Color', [0.6 0.6 0.6]);
    end
    h.deformed = line_object(ax, moved, km, 'Color', 'b', 'LineWidth', 1.5);
    h.nodes = line_object(ax, moved, [], 'LineStyle', 'none', 'Marker', 'o', ...
                          'MarkerSize', 3, 'Color', 'b', 'MarkerFaceColor', 'b');
  else
    if nenode == 8
      km = km(:, [1 5 2 8 4 6 3 7]);
    end
    h.deformed = patch('Parent', ax, 'Faces', km, 'Vertices', moved, ...
                       'FaceColor', [0.8 0.87 1], 'EdgeColor', 'b');
    % Outlines at rest on top, so that the filled faces do not hide them.
    if opt.undeformed
      h.undeformed = patch('Parent', ax, 'Faces', km, 'Vertices', rest, 'FaceColor', 'none', ...
                           'EdgeColor', [0.5 0.5 0.5], 'LineStyle', '--');
    end
  end
  if ncoor == 3
    view(ax, 3);
  end
  if ~strcmp(kind, 'beam')
    axis(ax, 'equal');
  end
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
  opt = struct('scale', 0.1, 'parent', [], 'undeformed', true);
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
        ok = (islogical(value) || isnumeric(value)) && isscalar(value) && ...
             (value == 0 || value == 1);
        value = logical(value);
      otherwise
        error('torvak_plot:option', 'torvak_plot: unknown option %s.', name);
    end
    if ~ok
      error('torvak_plot:option', 'torvak_plot: option %s has a bad value.', name);
    end
    opt.(lower(name)) = value;
  end
end
