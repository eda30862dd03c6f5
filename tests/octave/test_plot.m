% torvak_plot on small models of every element family, the drawn
% coordinates checked against positions worked out by hand: the largest
% translation drawn as Scale times the model size (the largest side of the
% bounding box), the DOFs of a mode mapped to their node and direction,
% rotations neither drawn nor counted, the deflection of a beam drawn in y,
% the outline order of the eight-node quadrilateral and the colours of the
% scalar field; a zero mode, the options, and the errors for bad input.
% The node markers where they help (auto: not for members divided into
% many elements), titles from Mode and Omega, a column of a matrix of
% modes, 3D limits of equal spans around the model, and PNG files written
% by the option File, from a figure of torvak_plot's own (no window, none
% left open) or from the figure of Parent.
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

function d = data_of(hobj)
  % what a line or patch object draws
  if strcmp(get(hobj, 'type'), 'line')
    d = get(hobj, {'xdata', 'ydata', 'zdata'});
  else
    d = get(hobj, {'vertices', 'faces', 'facevertexcdata'});
  end
end

function [w, h] = png_size(file)
  % width and height of a PNG file, from its signature and header
  fid = fopen(file, 'r');
  if fid < 0
    error('%s was not written', file);
  end
  b = fread(fid, 24, 'uint8')';
  fclose(fid);
  if numel(b) < 24 || ! isequal(b(1:8), [137 80 78 71 13 10 26 10]) || ! isequal(char(b(13:16)), 'IHDR')
    error('%s is no PNG file', file);
  end
  w = b(17:20) * 256 .^ (3:-1:0)';
  h = b(21:24) * 256 .^ (3:-1:0)';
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

clf(fig);
ax = axes('parent', fig);
% Node markers: 'auto' leaves them out where more than half of the nodes
% only divide a member (two elements on a straight line), 'on' and 'off'
% force them; patches and the field get them only with 'on'. Name, xy,
% km, ndof, mode, options, the markers drawn (by hand) or [] for none.
line5 = [(0:4)', zeros(5, 1)];
chain = [(1:4)', (2:5)'];
cantilever = linspace(0, 1, 11)';
tip = [zeros(20, 1); 1; 0];                      % w = 1 at the tip, node 11
zigzag = [0 0; 1 1; 2 0; 3 1; 4 0];
tri = [0 0; 2 0; 0 1];
markers = {
  'cantilever of 10 beams, auto', cantilever, [(1:10)' (2:11)'], 2, tip, {}, []
  'cantilever of 10 beams, on', cantilever, [(1:10)' (2:11)'], 2, tip, {'Markers', 'ON'}, ...
      [cantilever, [zeros(10, 1); 0.1]]
  'four bars in a line, auto', line5, chain, 2, [zeros(9, 1); 1], {}, []
  'four bars in a line, true', line5, chain, 2, [zeros(9, 1); 1], {'markers', true}, ...
      [line5(1:4, :); 4 0.4]
  'two bars in a line, auto', line5(1:3, :), [1 2; 2 3], 2, [0 0 0 0 0 1]', {}, ...
      [0 0; 1 0; 2 0.2]
  'zigzag of frame members, auto', zigzag, chain, 3, [zeros(13, 1); 1; 0], {}, ...
      [zigzag(1:4, :); 4 0.4]
  'zigzag, off', zigzag, chain, 3, [zeros(13, 1); 1; 0], {'Markers', 'off'}, []
  'zigzag, false', zigzag, chain, 3, [zeros(13, 1); 1; 0], {'Markers', false}, []
  'space frame column of 4, auto', [zeros(5, 2), (0:4)'], chain, 6, [zeros(24, 1); 1; zeros(5, 1)], ...
      {}, []
  'triangle, on', tri, [1 2 3], 2, [0 0 1 0 0 0]', {'Markers', 'on'}, [0 0; 2.2 0; 0 1]
  'triangle, auto', tri, [1 2 3], 2, [0 0 1 0 0 0]', {'Markers', 'auto'}, []
  'field, on', xy6, 1:6, 1, (1:6)', {'Markers', 'on'}, xy6
};
for i = 1:rows(markers)
  [name, xy, km, ndof, mode, opts, want] = markers{i, :};
  h = torvak_plot(xy, km, mode, ndof, 'Parent', ax, opts{:});
  if isempty(want)
    if ! isempty(h.nodes) || numel(get(ax, 'children')) != 1 + ! isempty(h.undeformed)
      error('%s: markers drawn', name);
    end
  else
    check_near([name ': markers'], drawn_points(h.nodes, rows(xy)), want);
  end
end

% 'Mode' and 'Omega': the title (set after axis equal and the 3D limits,
% so that it stays), and with 'Mode' a column of a matrix of modes drawn.
% Name, xy, km, ndof, modes, options, title ('' for none), the column
% drawn.
two = [0 0 0 -2 0 0; 0 0 1 0 3 4]';             % two modes of the plane truss
truss_xy = [0 0; 4 0; 4 3];  truss_km = [1 2; 2 3; 1 3];
space_xy = [0 0 0; 0 0 3; 0 1 3];  space_mode = [0 0 0 0 0 0, 0 0 0 2 0 7, 0 0 0.2 0 0 0]';
titles = {
  'no title', truss_xy, truss_km, 2, two(:, 1), {}, '', 1
  'Mode of a matrix', truss_xy, truss_km, 2, two, {'Mode', 2}, 'Mode 2', 2
  'Mode and Omega of a matrix', truss_xy, truss_km, 2, two, {'mode', 2, 'OMEGA', [2 5] * pi}, ...
      'Mode 2: 2.5 Hz', 2
  'Omega alone', truss_xy, truss_km, 2, two(:, 1), {'Omega', 3 * pi}, '1.5 Hz', 1
  'four digits', truss_xy, truss_km, 2, two, {'Mode', 1, 'Omega', 2 * pi * 12.3456}, ...
      'Mode 1: 12.35 Hz', 1
  'Mode of a vector', truss_xy, truss_km, 2, two(:, 2), {'Mode', 7, 'Omega', 2 * pi * 1e4}, ...
      'Mode 7: 1e+04 Hz', 1
  'quadrilateral', quad, 1:8, 2, [zeros(15, 2); -1 1], {'Mode', 2, 'Omega', [1 4 * pi 9]}, ...
      'Mode 2: 2 Hz', 2
  'space frame, 3D', space_xy, [1 2; 2 3], 6, [space_mode, -space_mode], ...
      {'Mode', 1, 'Omega', pi}, 'Mode 1: 0.5 Hz', 1
  'field', xy6, 1:6, 1, [(1:6)', (6:-1:1)'], {'Mode', 2, 'Omega', [0 0]}, 'Mode 2: 0 Hz', 2
};
for i = 1:rows(titles)
  [name, xy, km, ndof, modes, opts, label, column] = titles{i, :};
  h = torvak_plot(xy, km, modes(:, column), ndof, 'Parent', ax);
  drawn = data_of(h.deformed);
  h = torvak_plot(xy, km, modes, ndof, 'Parent', ax, opts{:});
  if ! isequaln(data_of(h.deformed), drawn)
    error('%s: not column %d drawn', name, column);
  end
  if ! strcmp(get(get(ax, 'title'), 'string'), label)
    error('%s: title "%s", expected "%s"', name, get(get(ax, 'title'), 'string'), label);
  end
  if isempty(label) != isempty(h.title) || (! isempty(label) && h.title != get(ax, 'title'))
    error('%s: h.title %s', name, mat2str(h.title));
  end
end

% 3D: the limits of x, y and z span the same length, 1.05 times the
% largest side of the box around the model at rest and displaced, centred
% on it; under hold on they take in what the axes held.
function check_cube(what, ax, lo, hi)
  lims = [get(ax, 'xlim'); get(ax, 'ylim'); get(ax, 'zlim')];
  half = 0.525 * max(hi - lo);
  check_near([what ': 3D limits'], lims, (lo + hi)' / 2 + [-half half]);
end
h = torvak_plot(space_xy, [1 2; 2 3], space_mode, 6, 'Parent', ax);
points = [space_xy; space_xy + [0 0 0; 0 0 0; 0 0 0.3]];
check_cube('space frame', ax, min(points), max(points));
hold(ax, 'on');
far = space_xy + [5 0 0];
torvak_plot(far, [1 2; 2 3], space_mode, 6, 'Parent', ax);
hold(ax, 'off');
check_cube('space frame under hold', ax, min(points), max([points; far + [0 0 0; 0 0 0; 0 0 0.3]]));
h = torvak_plot([0 0 0; 0 0 0], [1 2], zeros(6, 1), 3, 'Parent', ax);
check_near('coinciding nodes: 3D limits', [get(ax, 'xlim'); get(ax, 'ylim'); get(ax, 'zlim')], ...
           repmat([-0.5 0.5], 3, 1));

% 'File': without Parent into a figure of torvak_plot's own, which no
% window shows and none is left open (the current figure stays), the
% handles [] and the scale as drawn on screen; with Parent the whole figure of the axes, which stays.
% 'Size' gives the picture's proportions (the resolution is the toolkit's).
folder = tempname();
mkdir(folder);
figures = get(0, 'children');
want = torvak_plot(truss_xy, truss_km, two(:, 2), 2, 'Parent', ax, 'Scale', 0.5);
h = torvak_plot(truss_xy, truss_km, two, 2, 'Mode', 2, 'Omega', [1 2], 'Scale', 0.5, ...
                'File', fullfile(folder, 'own.png'));
if ! isequal(get(0, 'children'), figures) || get(0, 'currentfigure') != fig ...
   || h.scale != want.scale || ! all(cellfun(@isempty, {h.undeformed, h.deformed, h.nodes, h.title}))
  error('File without Parent: figures %s (before %s), h %s', mat2str(get(0, 'children')), ...
        mat2str(figures), disp(h));
end
[w, ht] = png_size(fullfile(folder, 'own.png'));
if abs(w / ht - 4 / 3) > 2 / ht
  error('File without Parent: %d x %d pixels, not 6 x 4.5', w, ht);
end
torvak_plot(cantilever, [(1:10)' (2:11)'], tip, 2, 'File', fullfile(folder, 'tall.png'), ...
            'Size', [2 5]);
[w, ht] = png_size(fullfile(folder, 'tall.png'));
if abs(w / ht - 2 / 5) > 2 / ht || ! isequal(get(0, 'children'), figures)
  error('File with Size [2 5]: %d x %d pixels', w, ht);
end
h = torvak_plot(truss_xy, truss_km, two(:, 1), 2, 'Parent', ax, 'File', fullfile(folder, 'fig.png'), ...
                'Size', [5 5]);
[w, ht] = png_size(fullfile(folder, 'fig.png'));
if abs(w / ht - 1) > 2 / ht || ! ishghandle(h.deformed) || ! isequal(get(0, 'children'), figures)
  error('File with Parent: %d x %d pixels, drawing kept %d', w, ht, ishghandle(h.deformed));
end
% a file that cannot be written: the error of print, no figure left open
try
  torvak_plot(truss_xy, truss_km, two(:, 1), 2, 'File', fullfile(folder, 'none', 'x.png'));
  error('File in a missing folder: no error');
catch err
  if ! isempty(strfind(err.message, 'no error')) || ! isequal(get(0, 'children'), figures)
    error('File in a missing folder: %s, figures %s', err.message, mat2str(get(0, 'children')));
  end
end
confirm_recursive_rmdir(false, 'local');
rmdir(folder, 's');
set(fig, 'paperposition', [0.25 2.5 8 6]);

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
  'Markers maybe',             'torvak_plot:option',  [bar, {'Markers', 'maybe'}]
  'Markers 2',                 'torvak_plot:option',  [bar, {'Markers', 2}]
  'Mode 0',                    'torvak_plot:option',  [bar, {'Mode', 0}]
  'Mode 1.5',                  'torvak_plot:option',  [bar, {'Mode', 1.5}]
  'Mode as text',              'torvak_plot:option',  [bar, {'Mode', '1'}]
  'Mode a vector',             'torvak_plot:option',  [bar, {'Mode', [1 2]}]
  'Omega negative',            'torvak_plot:option',  [bar, {'Omega', -1}]
  'Omega NaN',                 'torvak_plot:option',  [bar, {'Omega', NaN}]
  'Omega a matrix',            'torvak_plot:option',  [bar, {'Omega', eye(2), 'Mode', 1}]
  'Omega of two, no Mode',     'torvak_plot:option',  [bar, {'Omega', [1 2]}]
  'Mode 3 of two Omega',       'torvak_plot:option',  [bar, {'Omega', [1 2], 'Mode', 3}]
  'Mode 3 of two columns',     'torvak_plot:mode',    {bar{1:2}, [bar{3}, bar{3}], 2, 'Mode', 3}
  'matrix of the wrong rows',  'torvak_plot:mode',    {bar{1:2}, zeros(6, 2), 2, 'Mode', 1}
  'File a number',             'torvak_plot:option',  [bar, {'File', 1}]
  'Size of three',             'torvak_plot:option',  [bar, {'Size', [1 2 3]}]
  'Size zero',                 'torvak_plot:option',  [bar, {'Size', [0 2]}]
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
    % the ends of the members displaced and at rest, one point per row
    % (the markers may be left out: see the markers below)
    d = segments(h.deformed);  r = segments(h.undeformed);
    moved = [d(:, 1:end / 2); d(:, end / 2 + 1:end)];
    rest = [r(:, 1:end / 2); r(:, end / 2 + 1:end)];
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
printf(['torvak_plot: %d models by hand, %d of markers, %d titles, %d errors, ' ...
        '%d reference models\n'], rows(cases), rows(markers), rows(titles), rows(errors), ...
       numel(models));
