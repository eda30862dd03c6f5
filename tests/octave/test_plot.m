% torvak_plot on small models of every element family, the drawn
% coordinates checked against positions worked out by hand: the largest
% translation drawn as Scale times the model size (the largest side of the
% bounding box), the DOFs of a mode mapped to their node and direction,
% rotations neither drawn nor counted, the deflection of a beam drawn in y,
% the outline order of the eight-node quadrilateral and the colours of the
% scalar field; a zero mode, the options, and the errors for bad input.
% Real modes of torvak_s for every reference model draw with their largest
% translation at the default scale.
1;

function s = segments(hl)
  % the segments of a line object whose elements are separated by NaN, one
  % row [x1 y1 (z1) x2 y2 (z2)] each
  c = [get(hl, 'xdata'); get(hl, 'ydata')];
  z = get(hl, 'zdata');
  if ! isempty(z)
    c = [c; z];
  end
  c = reshape(c, rows(c), 3, []);
  if ! all(isnan(c(:, 3, :))(:))
    error('the segments of the line are not separated by NaN');
  end
  s = reshape(c(:, 1:2, :), [], size(c, 3)).';
end

function p = drawn_points(hl, np)
  % the points of a line object without NaN, one row each
  p = [get(hl, 'xdata')(:), get(hl, 'ydata')(:)];
  z = get(hl, 'zdata');
  if ! isempty(z)
    p = [p, z(:)];
  end
  if rows(p) != np
    error('%d points drawn, expected %d', rows(p), np);
  end
end

function check_near(what, got, want)
  if ! isequal(size(got), size(want)) || any(abs(got(:) - want(:)) > 1e-12)
    error('%s: got\n%s\nexpected\n%s', what, mat2str(got, 6), mat2str(want, 6));
  end
end

function check_error(what, id, f)
  try
    f();
  catch err
    if ! strcmp(err.identifier, id)
      error('%s: raised %s (%s), expected %s', what, err.identifier, err.message, id);
    end
    return;
  end
  error('%s: no error, expected %s', what, id);
end

warning('off', 'Octave:gnuplot-graphics');
graphics_toolkit('gnuplot');
fig = figure('visible', 'off');
ax = axes('parent', fig);

% name, xy, km, ndof, mode, options, displaced nodes as drawn (by hand),
% scale. Each mode moves one node (two in one case); the rotations of the
% beam and the frames are large and must neither move a node nor count for
% the scale.
quad = [1 1; 1 -1; -1 1; -1 -1; 1 0; -1 0; 0 1; 0 -1];   % natural square
cases = {
  % size 4, node 2 uy = -2 drawn as 0.25 * 4 = 1, downwards
  'plane truss', [0 0; 4 0; 4 3], [1 2; 2 3; 1 3], 2, [0 0 0 -2 0 0], {'Scale', 0.25}, ...
      [0 0; 4 -1; 4 3], 0.5
  'plane truss, Scale < 0', [0 0; 4 0; 4 3], [1 2; 2 3; 1 3], 2, [0 0 0 -2 0 0], {'scale', -0.25}, ...
      [0 0; 4 1; 4 3], -0.5
  % node 3 moves by (3, 4), length 5, drawn as 0.5 * 4 = 2; node 2 by (1, 0)
  'plane truss, two nodes', [0 0; 4 0; 4 3], [1 2; 2 3; 1 3], 2, [0 0 1 0 3 4], {'SCALE', 0.5}, ...
      [0 0; 4.4 0; 5.2 4.6], 0.4
  % size 2 (x), node 2 uy = 0.5 drawn as 0.1 * 2
  'space truss', [0 0 0; 2 0 0; 0 0 1], [1 2; 2 3; 1 3], 3, [0 0 0 0 0.5 0 0 0 0], {}, ...
      [0 0 0; 2 0.2 0; 0 0 1], 0.4
  % size 3, node 3 w = -0.5 drawn as 0.3 down; node 2 turns by 10
  'beam', [0; 1; 3], [1 2; 2 3], 2, [0 0 0 10 -0.5 0], {}, ...
      [0 0; 1 0; 3 -0.3], 0.6
  % size 2, node 3 ux = 0.1 drawn as 0.5 * 2 = 1; node 2 turns by 5
  'plane frame', [0 0; 0 2; 1 2], [1 2; 2 3], 3, [0 0 0 0 0 5 0.1 0 0], {'Scale', 0.5}, ...
      [0 0; 0 2; 2 2], 10
  % size 3, node 3 uz = 0.2 drawn as 0.3; node 2 turns about x and z
  'space frame', [0 0 0; 0 0 3; 0 1 3], [1 2; 2 3], 6, ...
      [0 0 0 0 0 0, 0 0 0 2 0 7, 0 0 0.2 0 0 0], {}, [0 0 0; 0 0 3; 0 1 3.3], 1.5
  % size 2, node 2 ux = 1 drawn as 0.2
  'triangle', [0 0; 2 0; 0 1], [1 2 3], 2, [0 0 1 0 0 0], {}, [0 0; 2.2 0; 0 1], 0.2
  % size 2, the mid-side node 8 at (0, -1) pulled down by 0.2
  'quadrilateral', quad, 1:8, 2, [zeros(1, 15), -1], {}, [quad(1:7, :); 0 -1.2], 0.2
};

for i = 1:rows(cases)
  [name, xy, km, ndof, mode, opts, moved, scale] = cases{i, :};
  h = torvak_plot(xy, km, mode', ndof, 'Parent', ax, opts{:});
  check_near([name ': scale'], h.scale, scale);
  if columns(km) == 2
    rest = xy;
    if columns(xy) == 1
      rest = [xy, zeros(rows(xy), 1)];   % a beam at rest lies on the x axis
    end
    check_near([name ': members at rest'], segments(h.undeformed), [rest(km(:, 1), :), rest(km(:, 2), :)]);
    check_near([name ': members displaced'], segments(h.deformed), [moved(km(:, 1), :), moved(km(:, 2), :)]);
    check_near([name ': nodes'], drawn_points(h.nodes, rows(xy)), moved);
  else
    outline = km;
    if columns(km) == 8
      outline = [1 5 2 8 4 6 3 7];   % round the element through the mid-sides
    end
    check_near([name ': vertices at rest'], get(h.undeformed, 'vertices'), xy);
    check_near([name ': vertices displaced'], get(h.deformed, 'vertices'), moved);
    check_near([name ': faces'], [get(h.undeformed, 'faces'); get(h.deformed, 'faces')], ...
               [outline; outline]);
    if ! isempty(h.nodes)
      error('%s: a patch model has node markers', name);
    end
  end
  % 3D models are seen in 3D, plane ones from above
  if (columns(xy) == 3) != ! isequal(get(ax, 'view'), [0 90])
    error('%s: view %s', name, mat2str(get(ax, 'view')));
  end
end

% km is read as torvak_s reads it: a value v is node fix(v + 0.1), so 2.6
% is node 2 (not 3, as rounding would make it) and 2.95 is node 3.
xy = [0 0; 4 0; 4 3];
mode = [0 0 0 -2 1 0]';
h = torvak_plot(xy, [1 2; 3 2], mode, 2, 'Parent', ax);
want = segments(h.deformed);
h = torvak_plot(xy, [1 2.6; 2.95 1.92], mode, 2, 'Parent', ax);
check_near('km read as fix(v + 0.1)', segments(h.deformed), want);

% A mode without translation (all zeros, or a frame's rotations alone)
% draws the model at rest with scale 0.
for mode = {zeros(6, 1), [0 0 1 0 0 -2]'}
  h = torvak_plot([0 0; 1 1], [1 2], mode{1}, 3, 'Parent', ax);
  if h.scale != 0 || ! isequal(segments(h.deformed), segments(h.undeformed), [0 0 1 1])
    error('mode %s without translation: scale %g, not drawn at rest', mat2str(mode{1}'), h.scale);
  end
end

% The scalar field of the six-node triangle: four flat triangles per
% element, each coloured by the mean of its nodes' values, the outline
% 1 4 2 5 3 6 at rest, colour limits the range of the mode.
xy6 = [0 0; 2 0; 0 2; 1 0; 1 1; 0 1];
h = torvak_plot(xy6, 1:6, (1:6)', 1, 'Parent', ax);
faces = get(h.deformed, 'faces');
colours = get(h.deformed, 'facevertexcdata');
got = sortrows([sort(faces, 2), colours(:)]);
want = sortrows([1 4 6 11/3; 2 4 5 11/3; 3 5 6 14/3; 4 5 6 5]);
check_near('field: triangles and colours', got, want);
check_near('field: vertices', get(h.deformed, 'vertices'), xy6);
check_near('field: outline', get(h.undeformed, 'faces'), [1 4 2 5 3 6]);
check_near('field: colour limits', get(ax, 'clim'), [1 6]);
if h.scale != 0 || ! isempty(h.nodes)
  error('field: scale %g, nodes %s', h.scale, mat2str(h.nodes));
end

% 'Parent' draws into the axes given, not the current ones; 'Undeformed'
% false leaves out the model at rest; without hold a new drawing replaces
% the old one, with hold on it is added.
ax1 = subplot(1, 2, 1, 'parent', fig);
ax2 = subplot(1, 2, 2, 'parent', fig);
h = torvak_plot([0 0; 1 0], [1 2], [0 0 0 1], 2, 'Parent', ax1, 'undeformed', false);
if ! isempty(h.undeformed) || ! isempty(get(ax2, 'children')) ...
   || ! isequal(sort(get(ax1, 'children')), sort([h.deformed; h.nodes]))
  error('Parent, Undeformed: axes 1 hold %d objects, axes 2 %d', ...
        numel(get(ax1, 'children')), numel(get(ax2, 'children')));
end
axes(ax2);
g = torvak_plot([0 0; 1 0], [1 2], [0 0 0 1], 2);
if ! isequal(get(g.deformed, 'parent'), ax2) || numel(get(ax2, 'children')) != 3
  error('without Parent: not drawn into the current axes');
end
g = torvak_plot([0 0; 1 0], [1 2], [0 0 0 1], 2);
hold(ax2, 'on');
torvak_plot([0 0; 1 0], [1 2], [0 0 0 1], 2);
hold(ax2, 'off');
if numel(get(ax2, 'children')) != 6 || ! all(ishghandle([g.undeformed g.deformed g.nodes]))
  error('hold: axes 2 hold %d objects after a drawing with hold on', numel(get(ax2, 'children')));
end
torvak_plot([0 0; 1 0], [1 2], [0 0 0 1], 2);
if numel(get(ax2, 'children')) != 3 || any(ishghandle([g.undeformed g.deformed g.nodes]))
  error('hold off: the earlier drawing was kept');
end

% Errors: what, identifier, arguments.
bar = {[0 0; 1 0], [1 2], [0 0 1 0]', 2};
errors = {
  'three inputs',              'torvak_plot:nargin',  bar(1:3)
  'ndof 3 with triangles',     'torvak_plot:element', {[0 0; 1 0; 0 1], [1 2 3], zeros(9, 1), 3}
  'four-node quadrilateral',   'torvak_plot:element', {[0 0; 1 0; 1 1; 0 1], 1:4, zeros(8, 1), 2}
  'beam with one DOF',         'torvak_plot:element', {[0; 1], [1 2], [0; 1], 1}
  'mode one value short',      'torvak_plot:mode',    {bar{1:2}, [0 0 1]', 2}
  'two modes',                 'torvak_plot:mode',    {bar{1:2}, [bar{3}, bar{3}], 2}
  'mode with NaN',             'torvak_plot:mode',    {bar{1:2}, [0 0 NaN 0]', 2}
  'node 0',                    'torvak_plot:km',      {bar{1}, [0 2], bar{3:4}}
  'node 3 of 2',               'torvak_plot:km',      {bar{1}, [1 2.95], bar{3:4}}
  'unknown option',            'torvak_plot:option',  [bar, {'Colour', 'r'}]
  'option without value',      'torvak_plot:option',  [bar, {'Scale'}]
  'Scale as text',             'torvak_plot:option',  [bar, {'Scale', 'big'}]
  'Scale infinite',            'torvak_plot:option',  [bar, {'Scale', Inf}]
  'Scale a vector',            'torvak_plot:option',  [bar, {'Scale', [1 2]}]
  'Parent a figure',           'torvak_plot:option',  [bar, {'Parent', fig}]
  'Undeformed 2',              'torvak_plot:option',  [bar, {'Undeformed', 2}]
};
for i = 1:rows(errors)
  [what, id, args] = errors{i, :};
  check_error(what, id, @() torvak_plot(args{:}));
end

% Real modes: the first mode of every reference model, its largest
% translation drawn as 0.1 of the model size (the field: nothing moves).
models = reference_models();
clf(fig);
ax = axes('parent', fig);
for i = 1:numel(models)
  m = models{i};
  [xy, km, kr] = deal(m.args{2}, m.args{3}, m.kr);
  [nconv, omega, modes] = run_torvak(1, m.args{2:end});
  h = torvak_plot(xy, km, modes(:, 1), columns(kr), 'Parent', ax);
  if columns(kr) == 1
    continue;
  end
  if columns(km) == 2
    moved = drawn_points(h.nodes, rows(xy));
    rest = [xy, zeros(rows(xy), columns(moved) - columns(xy))];   % a beam on the x axis
  else
    moved = get(h.deformed, 'vertices');
    rest = xy;
  end
  largest = max(sqrt(sum((moved - rest) .^ 2, 2)));
  size_model = max(max(xy) - min(xy));
  if abs(largest - 0.1 * size_model) > 1e-12 * size_model
    error('%s: largest translation drawn %g, expected %g', m.name, largest, 0.1 * size_model);
  end
end

close(fig);
printf('torvak_plot: %d models by hand, %d errors, %d reference models\n', ...
       rows(cases), rows(errors), numel(models));
