function files = torvak_write_vtk(file, xy, km, ndof, modes, omega, varargin)
% TORVAK_WRITE_VTK  Write a torvak_s model and its modes as a VTK file for ParaView.
%
%   torvak_write_vtk(file, xy, km, ndof, modes, omega)
%   torvak_write_vtk(file, xy, km, ndof, modes, omega, 'Animate', k)
%   torvak_write_vtk(..., 'Animate', k, 'Frames', n, 'Scale', s)
%   files = torvak_write_vtk(...)
%
%   Writes the mesh of the model and its mode shapes into file, a VTK XML
%   unstructured grid (.vtu, ASCII) that ParaView, VisIt and VTK read: the
%   elements as cells, one point array per mode, and the frequencies as
%   field data. With 'Animate' it also writes a ParaView collection (.pvd)
%   of the frames of one period of mode k, for playing the mode in
%   ParaView.
%
%   INPUTS
%
%   file    name of the .vtu file to write (an existing one is replaced).
%   xy      nnode x ncoor, node coordinates, as given to torvak_s.
%   km      nelem x nenode, incidences, as given to torvak_s (a value v is
%           node fix(v + 0.1), as there).
%   ndof    DOFs per node (the columns of kr).
%   modes   nnode*ndof x nmode, the mode shapes, usually the output modes
%           of torvak_s (row (node-1)*ndof + dof is DOF dof of that node);
%           zeros(nnode*ndof, 0), or [] with omega = [], writes the mesh
%           alone.
%   omega   the nmode circular frequencies of the modes in rad/s, the
%           output omega of torvak_s.
%
%   OPTIONS (name, value pairs; the names in any case)
%
%   'Animate'  k, the number of a mode (1 ... nmode): also write its
%              animation (see ANIMATION).
%   'Frames'   n, the frames of the animation, a whole number >= 2
%              (default 24).
%   'Scale'    the largest translation of the animated mode is drawn as
%              Scale times the model size (default 0.1), as torvak_plot
%              draws it: the model size is the largest side of the box
%              around the nodes (1 if they coincide).
%
%   WHAT THE FILE HOLDS
%
%   Points: the nodes, numbered as in xy (VTK counts from 0: point i-1 is
%   node i), with three coordinates: those a model does not have are 0 (a
%   beam lies on the x axis, a plane model in the plane z = 0).
%   Cells: the elements in the rows of km, as VTK lines (cell type 3) for
%   bars, beams and frames, triangles (5) for type 1036, quadratic
%   triangles (22) for type 2036 and quadratic quadrilaterals (23) for type
%   1416, the nodes in VTK's order (corners counterclockwise, then the
%   mid-sides from the side of the first two corners on: a 1416 element
%   km(e, :) becomes km(e, [4 2 1 3 8 5 7 6])).
%   Point data: for each mode i the array mode_i, the mode's translations
%   as vectors (ux, uy, uz) in the global axes, mode_1 the active vectors
%   (in ParaView: the filter Warp By Vector with it draws the mode). Which
%   DOFs they are, per element family (as torvak_plot tells them):
%
%     types          DOFs            mode_i         rotation_i
%     10, 1036, 1416 ux uy           (ux, uy, 0)    -
%     110            ux uy uz        (ux, uy, uz)   -
%     15 17 10015    w th            (0, w, 0)      (0, 0, th)
%     20 10020       ux uy th        (ux, uy, 0)    (0, 0, th)
%     120            ux uy uz        (ux, uy, uz)   (thx, thy, thz)
%                    thx thy thz
%     2036           u               u, a scalar    -
%
%   A beam lies along x and deflects in y; its rotation th (the slope
%   dw/dx) turns about z. The rotations of beams and frames go into a
%   second array per mode, rotation_i. The scalar field of type 2036 is no
%   displacement: mode_i holds its values (the active scalars), for
%   colouring, or for the filter Warp By Scalar.
%   Field data: omega, the circular frequencies in rad/s, and
%   frequency_hz, omega/(2*pi), one value per mode (left out without
%   modes).
%   Numbers are written with 17 significant digits: a value read back is
%   the double that was written.
%
%   ANIMATION
%
%   With 'Animate', k the function also writes n files <name>_mode<k>_<j>
%   .vtu (j = 000 ... n-1; <name> is file without its extension .vtu) and
%   the collection <name>_mode<k>.pvd that lists them with the times
%   t = j*T/n over one period T = 2*pi/omega(k), in seconds. Frame j holds
%   the mesh displaced by the mode times Scale*size/largest*cos(2*pi*t/T),
%   its point array displacement the translations added to the nodes, and
%   its field data time and omega. Opened in ParaView (File, Open the .pvd)
%   and played with Loop on, the mode swings through its period. For type
%   2036 the nodes stay at rest: the point array mode_<k> of each frame
%   holds the field times cos(2*pi*t/T) (unscaled), to colour by. A mode
%   without translations (only rotations moving) is drawn at rest.
%
%   OUTPUTS
%
%   files   a cell row of the names of the files written: file, then with
%           'Animate' the .pvd and the frames.
%
%   ERRORS
%
%   torvak_write_vtk:nargin   fewer than six inputs.
%   torvak_write_vtk:element  ncoor, ndof and the nodes per element match
%                             no element type.
%   torvak_write_vtk:km       a node number of km lies outside 1 ... nnode.
%   torvak_write_vtk:mode     modes is not a real matrix of nnode*ndof rows
%                             of finite values.
%   torvak_write_vtk:omega    omega does not hold one finite value >= 0
%                             per column of modes.
%   torvak_write_vtk:option   an unknown option, a missing or bad value
%                             (also: 'Animate' of a mode with omega 0,
%                             which has no period).
%   torvak_write_vtk:file     a file cannot be written.
%
%   EXAMPLE
%
%     % The first modes of a cantilever of 10 beam elements, and the
%     % animation of its second mode in 36 frames.
%     xy = linspace(0, 1, 11)';  km = [(1:10)' (2:11)'];
%     ep = repmat([1 1], 10, 1);  kr = zeros(11, 2);  kr(1, :) = 1;
%     [nconv, omega, modes] = torvak_s(3, xy, km, ep, kr);
%     torvak_write_vtk('cantilever.vtu', xy, km, 2, modes, omega, ...
%                      'Animate', 2, 'Frames', 36);
%     % ParaView: open cantilever.vtu and apply Warp By Vector, or open
%     % cantilever_mode2.pvd and press Play.
%
%   See also TORVAK_S, TORVAK_READ_MSH, TORVAK_PLOT.

  if nargin < 6
    error('torvak_write_vtk:nargin', ...
          'torvak_write_vtk: file, xy, km, ndof, modes and omega are needed.');
  end
  if ~ischar(file) || size(file, 1) ~= 1 || isempty(file)
    error('torvak_write_vtk:file', 'torvak_write_vtk: file must be a file name (text).');
  end
  opt = read_options(varargin);
  xy = double(xy);
  [nnode, ncoor] = size(xy);
  nenode = size(km, 2);
  fam = family(ncoor, ndof, nenode);
  km = fix(double(km) + 0.1);
  if any(km(:) < 1 | km(:) > nnode)
    error('torvak_write_vtk:km', 'torvak_write_vtk: node numbers of km must lie in 1 ... %d.', nnode);
  end
  if isnumeric(modes) && isempty(modes) && isempty(omega)
    modes = zeros(nnode * ndof, 0);               % the mesh alone
  end
  if ~isnumeric(modes) || ~isreal(modes) || ndims(modes) > 2 || size(modes, 1) ~= nnode * ndof ...
     || ~all(isfinite(modes(:)))
    error('torvak_write_vtk:mode', ['torvak_write_vtk: modes must be a real matrix of ' ...
          'nnode*ndof = %d rows of finite values.'], nnode * ndof);
  end
  modes = double(modes);
  nmode = size(modes, 2);
  if ~isnumeric(omega) || ~isreal(omega) || numel(omega) ~= nmode || ~all(isfinite(omega(:))) ...
     || any(omega(:) < 0)
    error('torvak_write_vtk:omega', ['torvak_write_vtk: omega must hold %d finite values ' ...
          '>= 0, one per column of modes.'], nmode);
  end
  omega = double(omega(:).');
  if ~isempty(opt.animate) && opt.animate > nmode
    error('torvak_write_vtk:option', 'torvak_write_vtk: option Animate %d, but there are %d modes.', ...
          opt.animate, nmode);
  end
  if ~isempty(opt.animate) && omega(opt.animate) == 0
    error('torvak_write_vtk:option', ['torvak_write_vtk: mode %d has omega 0 and no period ' ...
          'to animate.'], opt.animate);
  end

  points = [xy, zeros(nnode, 3 - ncoor)];
  cells = struct('count', size(km, 1), 'text', cell_text(km(:, fam.order), fam.vtk));

  % the point arrays of the modes
  arrays = {};
  for i = 1:nmode
    u = reshape(modes(:, i), ndof, nnode).';
    arrays(end + 1, :) = {sprintf('mode_%d', i), translations(u, fam)};
    if ~isempty(fam.turns)
      arrays(end + 1, :) = {sprintf('rotation_%d', i), rotations(u, fam)};
    end
  end
  fields = {};
  if nmode > 0
    fields = {'omega', omega; 'frequency_hz', omega / (2 * pi)};
  end
  write_grid(file, points, cells, arrays, fields, fam.field);
  files = {file};

  if ~isempty(opt.animate)
    files = [files, animate(file, points, cells, modes(:, opt.animate), ...
                            omega(opt.animate), opt, fam, ndof)];
  end
end

% The frames of one period of mode k and their collection.
function files = animate(file, points, cells, mode, w, opt, fam, ndof)
  k = opt.animate;
  nnode = size(points, 1);
  base = file;
  if numel(base) > 4 && strcmpi(base(end - 3:end), '.vtu')
    base = base(1:end - 4);
  end
  pvd = sprintf('%s_mode%d.pvd', base, k);
  u = reshape(mode, ndof, nnode).';
  d = translations(u, fam);
  s = 0;
  if ~fam.field
    size_model = max(max(points, [], 1) - min(points, [], 1));
    if isempty(size_model) || size_model == 0
      size_model = 1;
    end
    largest = max([0; sqrt(sum(d .^ 2, 2))]);
    if largest > 0
      s = opt.scale * size_model / largest;
    end
  end
  period = 2 * pi / w;
  n = opt.frames;
  times = (0:n - 1) * period / n;
  files = cell(1, n + 1);
  files{1} = pvd;
  entries = cell(1, n);
  for j = 1:n
    c = cos(2 * pi * (j - 1) / n);
    name = sprintf('%s_mode%d_%03d.vtu', base, k, j - 1);
    fields = {'time', times(j); 'omega', w};
    if fam.field
      write_grid(name, points, cells, {sprintf('mode_%d', k), c * d}, fields, true);
    else
      write_grid(name, points + s * c * d, cells, {'displacement', s * c * d}, fields, false);
    end
    files{j + 1} = name;
    [~, fstem, fext] = fileparts(name);
    entries{j} = sprintf('    <DataSet timestep="%.17g" group="" part="0" file="%s"/>\n', ...
                         times(j), xml_text([fstem fext]));
  end
  text = ['<?xml version="1.0"?>' sprintf('\n') ...
          '<VTKFile type="Collection" version="0.1" byte_order="LittleEndian">' sprintf('\n') ...
          '  <Collection>' sprintf('\n') [entries{:}] '  </Collection>' sprintf('\n') ...
          '</VTKFile>' sprintf('\n')];
  write_text(pvd, text);
end

% The element families: VTK cell type, node order from the module's to
% VTK's, the DOFs of the translations x, y, z (0: none), of the rotations
% about x, y, z, and whether the DOF is a scalar field.
function fam = family(ncoor, ndof, nenode)
  key = [ncoor, ndof, nenode];
  %        key      vtk  order               moves    turns     field
  table = {[2 2 2],  3,  [1 2],              [1 2 0], [],       false;
           [3 3 2],  3,  [1 2],              [1 2 3], [],       false;
           [1 2 2],  3,  [1 2],              [0 1 0], [0 0 2],  false;
           [2 3 2],  3,  [1 2],              [1 2 0], [0 0 3],  false;
           [3 6 2],  3,  [1 2],              [1 2 3], [4 5 6],  false;
           [2 2 3],  5,  [1 2 3],            [1 2 0], [],       false;
           [2 2 8], 23,  [4 2 1 3 8 5 7 6],  [1 2 0], [],       false;
           [2 1 6], 22,  [1 2 3 4 5 6],      1,       [],       true};
  for i = 1:size(table, 1)
    if isequal(key, table{i, 1})
      fam = struct('vtk', table{i, 2}, 'order', table{i, 3}, 'moves', table{i, 4}, ...
                   'turns', table{i, 5}, 'field', table{i, 6});
      return;
    end
  end
  error('torvak_write_vtk:element', ['torvak_write_vtk: %d coordinates, %d DOFs per node and ' ...
        '%d nodes per element match no element type (see help torvak_s).'], ncoor, ndof, nenode);
end

% nnode x 3 translations (nnode x 1 for the field) of the DOFs u (one row
% per node).
function d = translations(u, fam)
  if fam.field
    d = u(:, 1);
    return;
  end
  d = pick(u, fam.moves);
end

function r = rotations(u, fam)
  r = pick(u, fam.turns);
end

function v = pick(u, dofs)
  v = zeros(size(u, 1), 3);
  for c = 1:3
    if dofs(c) > 0
      v(:, c) = u(:, dofs(c));
    end
  end
end

% The text of the Cells element: connectivity (from 0), offsets, types.
function text = cell_text(km, vtk)
  [nelem, nenode] = size(km);
  nl = sprintf('\n');
  conn = sprintf([repmat('%d ', 1, nenode - 1) '%d\n'], (km - 1).');
  offsets = sprintf('%d\n', (1:nelem) * nenode);
  types = sprintf('%d\n', repmat(vtk, 1, nelem));
  text = ['      <Cells>' nl ...
          '        <DataArray type="Int64" Name="connectivity" format="ascii">' nl conn ...
          '        </DataArray>' nl ...
          '        <DataArray type="Int64" Name="offsets" format="ascii">' nl offsets ...
          '        </DataArray>' nl ...
          '        <DataArray type="UInt8" Name="types" format="ascii">' nl types ...
          '        </DataArray>' nl ...
          '      </Cells>' nl];
end

% One DataArray of Float64 values, one tuple (row of v) per line.
function text = data_array(name, v, indent)
  nl = sprintf('\n');
  ncomp = size(v, 2);
  head = sprintf('%s<DataArray type="Float64" Name="%s" NumberOfComponents="%d" format="ascii">', ...
                 indent, name, ncomp);
  if isempty(name)
    head = strrep(head, ' Name=""', '');
  end
  values = sprintf([repmat('%.17g ', 1, ncomp - 1) '%.17g\n'], v.');
  text = [head nl values indent '</DataArray>' nl];
end

% Writes one .vtu file: points (nnode x 3), the cells (their count and the
% text of the Cells element), point arrays (rows name, values; the first the
% active vectors, or scalars) and field arrays (rows name, values).
function write_grid(name, points, cells, arrays, fields, scalar)
  nl = sprintf('\n');
  parts = {['<?xml version="1.0"?>' nl ...
            '<VTKFile type="UnstructuredGrid" version="1.0" byte_order="LittleEndian" ' ...
            'header_type="UInt64">' nl '  <UnstructuredGrid>' nl]};
  if ~isempty(fields)
    parts{end + 1} = ['    <FieldData>' nl];
    for i = 1:size(fields, 1)
      v = fields{i, 2};
      parts{end + 1} = sprintf(['      <DataArray type="Float64" Name="%s" ' ...
                                'NumberOfTuples="%d" format="ascii">\n%s      </DataArray>\n'], ...
                               fields{i, 1}, numel(v), sprintf('%.17g\n', v));
    end
    parts{end + 1} = ['    </FieldData>' nl];
  end
  parts{end + 1} = sprintf('    <Piece NumberOfPoints="%d" NumberOfCells="%d">\n', ...
                           size(points, 1), cells.count);
  if ~isempty(arrays)
    active = 'Vectors';
    if scalar
      active = 'Scalars';
    end
    parts{end + 1} = sprintf('      <PointData %s="%s">\n', active, arrays{1, 1});
    for i = 1:size(arrays, 1)
      parts{end + 1} = data_array(arrays{i, 1}, arrays{i, 2}, '        ');
    end
    parts{end + 1} = ['      </PointData>' nl];
  end
  parts{end + 1} = ['      <Points>' nl data_array('', points, '        ') '      </Points>' nl];
  parts{end + 1} = cells.text;
  parts{end + 1} = ['    </Piece>' nl '  </UnstructuredGrid>' nl '</VTKFile>' nl];
  write_text(name, [parts{:}]);
end

function write_text(name, text)
  fid = fopen(name, 'w');
  if fid < 0
    error('torvak_write_vtk:file', 'torvak_write_vtk: cannot write %s.', name);
  end
  fwrite(fid, text, 'char');
  fclose(fid);
end

% text with the characters XML reserves in attributes replaced.
function s = xml_text(s)
  s = strrep(s, '&', '&amp;');
  s = strrep(s, '<', '&lt;');
  s = strrep(s, '>', '&gt;');
  s = strrep(s, '"', '&quot;');
end

function opt = read_options(args)
  opt = struct('animate', [], 'frames', 24, 'scale', 0.1);
  if mod(numel(args), 2) ~= 0
    error('torvak_write_vtk:option', 'torvak_write_vtk: options come as name, value pairs.');
  end
  for i = 1:2:numel(args)
    name = args{i};
    value = args{i + 1};
    if ~ischar(name)
      error('torvak_write_vtk:option', 'torvak_write_vtk: an option name must be text.');
    end
    whole = isnumeric(value) && isreal(value) && isscalar(value) && isfinite(value) ...
            && value == fix(value);
    switch lower(name)
      case 'animate'
        ok = whole && value >= 1;
      case 'frames'
        ok = whole && value >= 2;
      case 'scale'
        ok = isnumeric(value) && isreal(value) && isscalar(value) && isfinite(value);
      otherwise
        error('torvak_write_vtk:option', 'torvak_write_vtk: unknown option %s.', name);
    end
    if ~ok
      error('torvak_write_vtk:option', 'torvak_write_vtk: option %s has a bad value.', name);
    end
    opt.(lower(name)) = double(value);
  end
end
