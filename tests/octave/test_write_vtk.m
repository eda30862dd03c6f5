% torvak_write_vtk, its files read back by VTK itself (tests/octave/read_vtu.py
% with vtkXMLUnstructuredGridReader, Debian's python3-vtk9), for a model of
% every element family (plane and space truss, beam, plane and space frame,
% constant-strain triangles, eight-node quadrilaterals, the six-node
% scalar field), each with three modes from torvak_s:
% - the points (3D, zeros padded) and the cells: count, VTK cell type, the
%   nodes of each element, and VTK's node order: the mid-side nodes halfway
%   between the corners VTK pairs them with, the corners counterclockwise,
%   and the length or area VTK measures for each cell equal to the
%   element's;
% - every mode's array, to the bit: the translations as (x, y, z) vectors
%   from the DOFs of each family as listed here (a beam's w along y), the
%   rotations of beams and frames, the field as scalars; the active array;
%   omega and frequency_hz as field data;
% - the animation: a .pvd that lists one period in the frames asked for,
%   each frame readable, displaced by the scaled mode times cos(2 pi t/T)
%   (the field at rest, its values scaled), the largest translation Scale
%   times the model size;
% - the mesh alone without modes; input errors.
1;

function check(ok, varargin)
  if ~ok
    error(varargin{:});
  end
end

function py = find_python()
  % a python3 that has VTK: the one on the path, else Debian's
  for py = {'python3', '/usr/bin/python3'}
    [status, ~] = system(sprintf('%s -c "import vtkmodules.vtkIOXML" 2>&1', py{1}));
    if status == 0
      py = py{1};
      return;
    end
  end
  error(['test_write_vtk: no python3 with the VTK module (Debian package python3-vtk9; ' ...
         'scripts/setup.sh installs it).']);
end

function d = vtk_read(py, file, pvd)
  % what VTK reads from file (a .vtu, or with pvd a .pvd and its files)
  here = fileparts(mfilename('fullpath'));
  out = [tempname() '.json'];
  flag = '';
  if pvd
    flag = '--pvd';
  end
  [status, text] = system(sprintf('%s "%s" %s "%s" > "%s" 2>&1', py, ...
                                  fullfile(here, 'read_vtu.py'), flag, file, out));
  fid = fopen(out, 'r');
  json = fread(fid, [1 Inf], '*char');
  fclose(fid);
  delete(out);
  check(status == 0, 'VTK could not read %s: %s %s', file, text, json);
  d = jsondecode(json);
end

function a = flat(v, ncomp)
  % a text of numbers (read_vtu.py's form of an array) as rows of ncomp
  a = reshape(sscanf(v, '%f'), ncomp, []).';
end

function m = model(name, xy, km, ep, kr, vtk, moves, turns, density)
  % moves, turns: the DOFs of the translations x, y, z and rotations about
  % x, y, z (0: none), as the element types of help torvak_s define them
  m = struct('name', name, 'xy', xy, 'km', km, 'ep', ep, 'kr', kr, 'vtk', vtk, ...
             'moves', moves, 'turns', turns, 'density', density);
end

function v = dofs_as_vectors(u, which)
  v = zeros(size(u, 1), 3);
  for c = 1:3
    if which(c) > 0
      v(:, c) = u(:, which(c));
    end
  end
end

% python3 runs without the runtimes the sanitizer build preloads into
% Octave (LeakSanitizer would fail it at its exit)
setenv('LD_PRELOAD', '');
py = find_python();
work = tempname();
mkdir(work);

% ---- the models ------------------------------------------------------------
sq = [0 0; 1 0; 1 1; 0 1];
tet = [0 0 0; 1 0 0; 0 1 0; 0 0 1];
s = (0:3).' / 3;
portal = [zeros(4, 1), 3 * s; 4 * s(2:end), 3 * ones(3, 1); 4 * ones(3, 1), 3 * (1 - s(2:end))];
space = [portal, [zeros(4, 1); 1.5 * s(2:end); 1.5 * ones(3, 1)]];
chain = [(1:9).' (2:10).'];
fixed = @(n, nd, nodes) double(ismember(repmat((1:n).', 1, nd), nodes));
[q8xy, q8km] = hand_mesh('quad8', 2, 1, 2, 1);
[t6xy, t6km] = hand_mesh('tri6', 2, 2, 1, 1);
[t3xy, t3km] = hand_mesh('tri3', 2, 1, 2, 1);
models = {
  model('plane truss', sq, [1 2; 2 3; 3 4; 4 1; 1 3], 100 * ones(5, 1), ...
        [1 1; 0 1; 0 0; 0 0], 3, [1 2 0], [], 1);
  model('space truss', tet, [1 2; 1 3; 1 4; 2 3; 2 4; 3 4], 100 * ones(6, 1), ...
        fixed(4, 3, 1:3), 3, [1 2 3], [], 1);
  model('beam', (0:4).' * 0.5, [(1:4).' (2:5).'], repmat([2 3], 4, 1), ...
        fixed(5, 2, 1), 3, [0 1 0], [0 0 2], []);
  model('plane frame', portal, chain, repmat([10 100 0 0], 9, 1), ...
        fixed(10, 3, [1 10]), 3, [1 2 0], [0 0 3], 0.5);
  model('space frame', space, chain, repmat([100 40 1 2 0.5 1], 9, 1), ...
        fixed(10, 6, [1 10]), 3, [1 2 3], [4 5 6], 0.5);
  model('triangles', t3xy, t3km, repmat([0.1 100 0.3], size(t3km, 1), 1), ...
        fixed(size(t3xy, 1), 2, find(t3xy(:, 1) == 0)), 5, [1 2 0], [], 1);
  model('quad8', q8xy, q8km, repmat([0.1 100 0.3], size(q8km, 1), 1), ...
        fixed(size(q8xy, 1), 2, find(q8xy(:, 1) == 0)), 23, [1 2 0], [], 1);
  model('field', t6xy, t6km, zeros(size(t6km, 1), 0), ...
        fixed(size(t6xy, 1), 1, find(t6xy(:, 1) == 0 | t6xy(:, 2) == 0)), 22, [], [], 1)};

for i = 1:numel(models)
  m = models{i};
  [nnode, ncoor] = size(m.xy);
  [nelem, nenode] = size(m.km);
  ndof = size(m.kr, 2);
  opts = struct('report', false, 'solver', 'lanczos');
  if ~isempty(m.density)
    opts.density = m.density;
  end
  [nconv, omega, modes] = torvak_s(3, m.xy, m.km, m.ep, m.kr, opts);
  check(nconv == 3, '%s: %d modes', m.name, nconv);
  file = fullfile(work, 'model.vtu');
  files = torvak_write_vtk(file, m.xy, m.km, ndof, modes, omega, 'Animate', 2, 'Frames', 5, ...
                           'Scale', 0.25);
  d = vtk_read(py, file, false);

  % points and cells
  rest = [m.xy, zeros(nnode, 3 - ncoor)];
  check(d.npoints == nnode && isequal(flat(d.points, 3), rest), '%s: points', m.name);
  check(d.ncells == nelem && all(d.types == m.vtk) && isequal(flat(d.offsets, 1).', (0:nelem) * nenode), ...
        '%s: cells %d, types %s', m.name, d.ncells, mat2str(d.types));
  conn = flat(d.connectivity, nenode) + 1;
  check(isequal(sort(conn, 2), sort(m.km, 2)), '%s: the cells hold other nodes', m.name);
  x = reshape(m.xy(conn, 1), size(conn));
  if ncoor > 1
    y = reshape(m.xy(conn, 2), size(conn));
  end
  if m.vtk == 3
    want = sqrt(sum((rest(conn(:, 2), :) - rest(conn(:, 1), :)) .^ 2, 2));
    measured = flat(d.length, 1);
  else
    ncorner = 3 + (m.vtk == 23);
    if m.vtk ~= 5                            % VTK's mid-sides follow the corners
      corner = 1:ncorner;  next = [2:ncorner 1];
      for k = 1:ncorner
        mid = ncorner + k;
        off = abs(x(:, mid) - (x(:, corner(k)) + x(:, next(k))) / 2) + ...
              abs(y(:, mid) - (y(:, corner(k)) + y(:, next(k))) / 2);
        check(all(off < 1e-12), '%s: VTK node %d is not halfway between %d and %d', m.name, ...
              mid - 1, corner(k) - 1, next(k) - 1);
      end
    end
    xc = x(:, 1:ncorner);  yc = y(:, 1:ncorner);  nx = [2:ncorner 1];
    want = sum(xc .* yc(:, nx) - xc(:, nx) .* yc, 2) / 2;
    check(all(want > 0), '%s: the corners do not run counterclockwise', m.name);
    measured = flat(d.area, 1);
  end
  check(max(abs(measured(:) - want)) < 1e-12 * max(want), ...
        '%s: VTK measures %s, the elements are %s', m.name, mat2str(measured, 6), mat2str(want, 6));

  % the modes, their rotations, the frequencies
  arrays = fieldnames(d.point_data);
  names = arrayfun(@(k) sprintf('mode_%d', k), 1:3, 'UniformOutput', false);
  if ~isempty(m.turns)
    names = [names, arrayfun(@(k) sprintf('rotation_%d', k), 1:3, 'UniformOutput', false)];
  end
  check(isequal(sort(arrays), sort(names(:))), '%s: point arrays %s', m.name, strjoin(arrays.', ' '));
  for k = 1:3
    u = reshape(modes(:, k), ndof, nnode).';
    a = d.point_data.(sprintf('mode_%d', k));
    if isempty(m.moves)                      % the scalar field
      check(a.components == 1 && isequal(flat(a.values, 1), u), '%s: mode_%d', m.name, k);
    else
      check(a.components == 3 && isequal(flat(a.values, 3), dofs_as_vectors(u, m.moves)), ...
            '%s: mode_%d', m.name, k);
    end
    if ~isempty(m.turns)
      a = d.point_data.(sprintf('rotation_%d', k));
      check(a.components == 3 && isequal(flat(a.values, 3), dofs_as_vectors(u, m.turns)), ...
            '%s: rotation_%d', m.name, k);
    end
  end
  if isempty(m.moves)
    check(strcmp(d.active_scalars, 'mode_1'), '%s: active scalars %s', m.name, d.active_scalars);
  else
    check(strcmp(d.active_vectors, 'mode_1'), '%s: active vectors %s', m.name, d.active_vectors);
  end
  check(isequal(flat(d.field_data.omega, 1).', omega) && ...
        isequal(flat(d.field_data.frequency_hz, 1).', omega / (2 * pi)), '%s: field data', m.name);

  % the animation of mode 2: five frames over one period
  pvd = fullfile(work, 'model_mode2.pvd');
  frames = arrayfun(@(j) fullfile(work, sprintf('model_mode2_%03d.vtu', j)), 0:4, ...
                    'UniformOutput', false);
  check(isequal(files, [{file, pvd}, frames]), '%s: files written %s', m.name, strjoin(files, ' '));
  p = vtk_read(py, pvd, true);
  T = 2 * pi / omega(2);
  check(numel(p.files) == 5 && numel(p.grids) == 5 && ...
        isequal(p.files(:).', arrayfun(@(j) sprintf('model_mode2_%03d.vtu', j), 0:4, ...
                                       'UniformOutput', false)) && ...
        max(abs(p.timesteps(:).' - (0:4) * T / 5)) <= 1e-15 * T, '%s: the .pvd', m.name);
  u = reshape(modes(:, 2), ndof, nnode).';
  size_model = max(max(rest) - min(rest));
  for j = 1:5
    g = p.grids(j);
    if iscell(p.grids)
      g = p.grids{j};
    end
    c = cos(2 * pi * (j - 1) / 5);
    check(abs(flat(g.field_data.time, 1) - (j - 1) * T / 5) <= 1e-15 * T && ...
          flat(g.field_data.omega, 1) == omega(2) && g.ncells == nelem, '%s: frame %d', m.name, j);
    if isempty(m.moves)
      a = g.point_data.mode_2;
      check(isequal(flat(g.points, 3), rest) && ...
            max(abs(flat(a.values, 1) - c * u)) <= 1e-15 * max(abs(u)), ...
            '%s: frame %d of the field', m.name, j);
    else
      t = dofs_as_vectors(u, m.moves);
      disp3 = flat(g.point_data.displacement.values, 3);
      largest = max(sqrt(sum(t .^ 2, 2)));
      check(isequal(flat(g.points, 3), rest + disp3) && ...
            max(abs(disp3(:) - c * 0.25 * size_model / largest * t(:))) <= 1e-14 * size_model, ...
            '%s: frame %d is not the mode times %g', m.name, j, c);
    end
  end
end

% ---- the mesh alone -------------------------------------------------------
m = models{7};
file = fullfile(work, 'mesh.vtu');
torvak_write_vtk(file, m.xy, m.km, 2, zeros(size(m.xy, 1) * 2, 0), []);
d = vtk_read(py, file, false);
check(d.npoints == size(m.xy, 1) && d.ncells == size(m.km, 1) && ...
      isempty(fieldnames(d.point_data)) && isempty(fieldnames(d.field_data)), 'the mesh alone');
torvak_write_vtk(file, m.xy, m.km, 2, [], []);
check(isequal(vtk_read(py, file, false), d), 'the mesh alone from modes = []');

% ---- errors -----------------------------------------------------------------
n = size(m.xy, 1);
modes = ones(2 * n, 2);
w = [1 2];
nan_mode = modes;  nan_mode(3) = NaN;
wall = @(varargin) torvak_write_vtk(fullfile(work, 'e.vtu'), varargin{:});
errors = {'torvak_write_vtk:nargin',   {m.xy, m.km, 2, modes};
          'torvak_write_vtk:element',  {m.xy, m.km(:, 1:7), 2, modes, w};
          'torvak_write_vtk:element',  {m.xy, m.km, 3, ones(3 * n, 2), w};
          'torvak_write_vtk:km',       {m.xy, [m.km(1:end - 1, :); m.km(end, :) * 0], 2, modes, w};
          'torvak_write_vtk:km',       {m.xy, m.km + n, 2, modes, w};
          'torvak_write_vtk:mode',     {m.xy, m.km, 2, ones(2 * n - 1, 2), w};
          'torvak_write_vtk:mode',     {m.xy, m.km, 2, nan_mode, w};
          'torvak_write_vtk:mode',     {m.xy, m.km, 2, modes * 1i, w};
          'torvak_write_vtk:mode',     {m.xy, m.km, 2, {modes}, w};
          'torvak_write_vtk:omega',    {m.xy, m.km, 2, modes, 1};
          'torvak_write_vtk:omega',    {m.xy, m.km, 2, modes, [1 -2]};
          'torvak_write_vtk:omega',    {m.xy, m.km, 2, modes, [1 Inf]};
          'torvak_write_vtk:option',   {m.xy, m.km, 2, modes, w, 'Animate', 3};
          'torvak_write_vtk:option',   {m.xy, m.km, 2, modes, w, 'Animate', 1.5};
          'torvak_write_vtk:option',   {m.xy, m.km, 2, modes, [0 2], 'Animate', 1};
          'torvak_write_vtk:option',   {m.xy, m.km, 2, modes, w, 'Animate', 1, 'Frames', 1};
          'torvak_write_vtk:option',   {m.xy, m.km, 2, modes, w, 'Scale', 'big'};
          'torvak_write_vtk:option',   {m.xy, m.km, 2, modes, w, 'Colour', 1};
          'torvak_write_vtk:option',   {m.xy, m.km, 2, modes, w, 'Animate'}};
for i = 1:size(errors, 1)
  try
    expect_error(errors{i, 1}, @() wall(errors{i, 2}{:}));
  catch err
    error('error case %d: %s', i, err.message);
  end
end
expect_error('torvak_write_vtk:file', ...
             @() torvak_write_vtk(fullfile(work, 'no folder', 'x.vtu'), m.xy, m.km, 2, modes, w));
expect_error('torvak_write_vtk:file', @() torvak_write_vtk(7, m.xy, m.km, 2, modes, w));
check(exist(fullfile(work, 'e.vtu'), 'file') == 0, 'a refused call wrote its file');

confirm_recursive_rmdir(false);
rmdir(work, 's');
disp('test_write_vtk: all checks passed');
