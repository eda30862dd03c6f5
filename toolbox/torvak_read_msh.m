function [xy, km, groups, tags] = torvak_read_msh(file, type)
% TORVAK_READ_MSH  Read a Gmsh mesh as the model arrays of a torvak_s type.
%
%   [xy, km, groups] = torvak_read_msh(file, type)
%   [xy, km, groups, tags] = torvak_read_msh(file, type)
%
%   Reads a mesh file of Gmsh (MSH format 2.2 or 4.1, ASCII) and returns
%   the node coordinates xy and the incidences km of the elements of one
%   element type of torvak_s, in that type's node order, ready for
%   torvak_s(neig, xy, km, ep, kr, ...), and the nodes of each physical
%   group of the file, for supports, nodal masses and springs.
%
%   INPUTS
%
%   file    name of the .msh file.
%   type    the element type code of torvak_s (see help torvak_s, ELEMENT
%           TYPES); it selects the Gmsh elements taken and the coordinates
%           kept:
%
%           type                    Gmsh elements           ncoor
%           10, 20, 10020           2-node lines (1)        2  (x, y)
%           110, 120                2-node lines (1)        3  (x, y, z)
%           15, 17, 10015           2-node lines (1)        1  (x)
%           1036                    3-node triangles (2)    2  (x, y)
%           2036                    6-node triangles (9)    2  (x, y)
%           1416                    8-node quadrangles (16) 2  (x, y)
%
%           (Gmsh's element type number in brackets.) Every element of
%           that kind in the file is taken, of any entity and whether in a
%           physical group or not; elements of other kinds (the boundary
%           lines of a surface mesh, points) only give the physical groups
%           their nodes.
%
%   OUTPUTS
%
%   xy      nnode x ncoor, the coordinates of the nodes of the elements
%           taken: the other nodes of the file are dropped, and the rest
%           numbered 1 ... nnode in the ascending order of their Gmsh node
%           tags. The coordinates a type does not have are dropped, and
%           must be zero: a plane model must lie in the plane z = 0, a beam
%           (15, 17, 10015) on the x axis; a dropped coordinate further
%           from zero than 1e-9 times the size of the model (the largest
%           side of the box around its nodes) is an error.
%   km      nelem x nenode, the elements in the order of the file, each in
%           the node order of its type (see NODE ORDER). An element listed
%           twice (MSH 2.2 lists an element once for each physical group
%           it belongs to) is taken once.
%   groups  a struct with one field per physical group: a column of the
%           numbers (1 ... nnode, ascending) of the model's nodes that lie
%           on the group's elements, of any dimension: a physical curve on
%           a surface mesh gives the nodes of its boundary segment, a
%           physical point its node. Nodes that are not in the model are
%           left out (a group may be empty, 0 x 1). The field name is the
%           group's name made a valid name as MATLAB's
%           matlab.lang.makeValidName makes it: surrounding white space
%           removed, white space inside removed and a lowercase letter after
%           it capitalised ('left edge' becomes leftEdge), any other
%           character but letters, digits and '_' replaced by '_', an 'x'
%           put in front of a name that does not begin with a letter
%           ('1st' becomes x1st) and of a keyword ('end' becomes xEnd, the
%           letter after it capitalised), and cut to 63 characters. Two
%           names that give the same field get _1, _2, ... appended to the
%           later ones; groups of the same name in different dimensions
%           share one field. A group without a name is named after its
%           dimension and number: point_4, curve_7, surface_1, volume_2.
%   tags    nnode x 1, the Gmsh node tag of each node of xy.
%
%   NODE ORDER
%
%   Lines keep Gmsh's order; triangles of type 1036 keep theirs (either
%   orientation serves). The six-node triangle 2036 takes its corners
%   counterclockwise and its mid-side nodes on sides 1-2, 2-3, 3-1 as
%   Gmsh does; an element whose corners run clockwise (a surface whose
%   normal points to -z) is turned round. The eight-node quadrilateral
%   1416 numbers its nodes in its natural square (corners (1, 1), (1, -1),
%   (-1, 1), (-1, -1), then the mid-sides (1, 0), (-1, 0), (0, 1),
%   (0, -1)), where Gmsh's quadrangle runs its corners counterclockwise
%   from (-1, -1) and then its mid-sides from the first side on: Gmsh's
%   nodes g1 ... g8 become g3 g2 g4 g1 g6 g8 g7 g5, after an element
%   whose corners run clockwise has been turned round (g1 g4 g3 g2 g8 g7
%   g6 g5).
%
%   MESHING WITH GMSH
%
%   Gmsh saves only the elements of physical groups when a .geo file
%   defines any: put the surface (or the lines) of the model into a
%   physical group too, or set Mesh.SaveAll = 1. Save as ASCII MSH 2.2 or
%   4.1 (gmsh -2 model.geo -format msh41 -o model.msh). Six-node
%   triangles come from gmsh -order 2 (or Mesh.ElementOrder = 2),
%   eight-node quadrangles from Mesh.RecombineAll = 1 (or Recombine
%   Surface), Mesh.ElementOrder = 2 and Mesh.SecondOrderIncomplete = 1
%   (without the last, Gmsh makes nine-node ones, which are not read).
%   Gmsh's node numbers do not keep the band of K narrow: pass
%   struct('renumber', true) to torvak_s.
%
%   Binary MSH files, MSH versions other than 2.2 and 4.1, and partitioned
%   meshes are not read.
%
%   ERRORS
%
%   torvak_read_msh:nargin      fewer than two inputs.
%   torvak_read_msh:type        type is no element type code of the table.
%   torvak_read_msh:file        the file cannot be opened (missing,
%                               unreadable, or file is no text).
%   torvak_read_msh:version     the MSH version is not 2.2 or 4.1, or the
%                               file is binary.
%   torvak_read_msh:format      no $MeshFormat section (no MSH file), or a
%                               section that is missing, unterminated,
%                               truncated or holds what its format does
%                               not allow (an unknown Gmsh element type, a
%                               node tag without coordinates).
%   torvak_read_msh:noElements  the file holds no elements of the kind the
%                               type takes (the message lists the Gmsh
%                               element types it holds).
%   torvak_read_msh:coordinate  a dropped coordinate is not zero.
%
%   EXAMPLE
%
%     % A wall meshed by Gmsh into eight-node quadrangles, clamped along
%     % the physical curve "base", its mass from density = rho*h.
%     system('gmsh -2 wall.geo -format msh41 -o wall.msh');
%     [xy, km, groups] = torvak_read_msh('wall.msh', 1416);
%     ep = repmat([0.2 30e9 0.2], size(km, 1), 1);     % h, E, nu
%     kr = zeros(size(xy, 1), 2);  kr(groups.base, :) = 1;
%     opts = struct('density', 2500 * 0.2, 'renumber', true);
%     [nconv, omega, modes] = torvak_s(4, xy, km, ep, kr, opts);
%     torvak_write_vtk('wall.vtu', xy, km, 2, modes, omega);
%
%   See also TORVAK_S, TORVAK_WRITE_VTK, TORVAK_PLOT.

  if nargin < 2
    error('torvak_read_msh:nargin', 'torvak_read_msh: file and type are needed.');
  end
  kind = element_kind(type);
  text = read_text(file);
  % (bytes outside ASCII, as in a binary file, would trip regexp)
  text(text > 127) = '?';
  sec = find_sections(text);
  version = mesh_format(text, sec);
  names = physical_names(text, sec);
  if version == 2
    [node_tags, coords, blocks] = read_v2(text, sec);
  else
    [node_tags, coords, blocks] = read_v4(text, sec);
  end

  % the elements of the kind asked, in the order of the file, each once
  taken = blocks([blocks.type] == kind.gmsh);
  if isempty(taken)
    error('torvak_read_msh:noElements', ...
          'torvak_read_msh: %s holds no %s (Gmsh element type %d) for type %d; %s.', ...
          file, kind.name, kind.gmsh, kind.code, found_types(blocks));
  end
  el = vertcat(taken.nodes);
  [~, first] = unique(el, 'rows', 'first');
  el = el(sort(first), :);

  % the nodes of these elements, numbered in the order of their tags
  tags = unique(el(:));
  [known, row] = ismember(tags, node_tags);
  if ~all(known)
    missing = tags(~known);
    error('torvak_read_msh:format', ...
          'torvak_read_msh: an element of %s refers to node %d, which $Nodes does not hold.', ...
          file, missing(1));
  end
  p = coords(row, :);
  [~, km] = ismember(el, tags);
  km = reshape(km, size(el));
  xy = cut_coordinates(p, kind, tags, file);
  km = node_order(xy, km, kind);
  groups = group_nodes(blocks, names, tags);
end

% The Gmsh elements, the coordinates and the node order of a type code.
function kind = element_kind(type)
  codes = [10 20 10020 110 120 15 17 10015 1036 2036 1416];
  if ~isnumeric(type) || ~isreal(type) || ~isscalar(type) || ~any(type == codes)
    error('torvak_read_msh:type', ['torvak_read_msh: type must be one of the element ' ...
          'type codes %s.'], sprintf('%d ', codes));
  end
  kind = struct('code', double(type), 'gmsh', 1, 'name', '2-node lines', 'ncoor', 2, ...
                'order', [1 2], 'turned', []);
  switch type
    case {110, 120}
      kind.ncoor = 3;
    case {15, 17, 10015}
      kind.ncoor = 1;
    case 1036
      kind.gmsh = 2;  kind.name = '3-node triangles';  kind.order = 1:3;
    case 2036
      kind.gmsh = 9;  kind.name = '6-node triangles';  kind.order = 1:6;
      kind.turned = [1 3 2 6 5 4];
    case 1416
      kind.gmsh = 16;  kind.name = '8-node quadrangles';
      kind.order = [3 2 4 1 6 8 7 5];
      kind.turned = [1 4 3 2 8 7 6 5];
  end
end

% The whole file as one row of characters.
function text = read_text(file)
  if ~ischar(file) || size(file, 1) ~= 1
    error('torvak_read_msh:file', 'torvak_read_msh: file must be a file name (text).');
  end
  fid = fopen(file, 'r');
  if fid < 0
    error('torvak_read_msh:file', 'torvak_read_msh: cannot open %s.', file);
  end
  text = fread(fid, [1 Inf], '*char');
  fclose(fid);
end

% The sections $Name ... $EndName of the file: a struct array with the
% name and the first and last character of the text between the two lines
% (first > last for an empty one). A section without its end line is an
% error.
function sec = find_sections(text)
  [tok, s, e] = regexp(text, '^\$(\w+)[ \t]*\r?$', 'tokens', 'start', 'end', 'lineanchors');
  sec = struct('name', {}, 'first', {}, 'last', {});
  i = 1;
  while i <= numel(tok)
    name = tok{i}{1};
    j = i + 1;
    while j <= numel(tok) && ~strcmp(tok{j}{1}, ['End' name])
      j = j + 1;
    end
    if j > numel(tok)
      error('torvak_read_msh:format', ['torvak_read_msh: section $%s has no $End%s ' ...
            '(the file is truncated?).'], name, name);
    end
    sec(end + 1) = struct('name', name, 'first', e(i) + 1, 'last', s(j) - 1);
    i = j + 1;
  end
end

function [body, found] = section(text, sec, name)
  k = find(strcmp({sec.name}, name), 1);
  found = ~isempty(k);
  body = '';
  if found
    body = text(sec(k).first:sec(k).last);
  end
end

% The numbers of a section, as a column; a missing section or anything but
% numbers in it is an error.
function v = numbers(text, sec, name)
  [body, found] = section(text, sec, name);
  if ~found
    error('torvak_read_msh:format', 'torvak_read_msh: the file has no $%s section.', name);
  end
  [v, ~, ~, next] = sscanf(body, '%f');
  if any(~isspace(body(next:end))) || ~all(isfinite(v))
    error('torvak_read_msh:format', 'torvak_read_msh: section $%s holds a value that is not a number.', name);
  end
  v = v(:);
end

% 2 for MSH 2.2, 4 for MSH 4.1.
function version = mesh_format(text, sec)
  [body, found] = section(text, sec, 'MeshFormat');
  if ~found
    error('torvak_read_msh:format', 'torvak_read_msh: no $MeshFormat section: not a Gmsh MSH file.');
  end
  v = sscanf(body, '%f', 3);
  if numel(v) < 3
    error('torvak_read_msh:format', 'torvak_read_msh: $MeshFormat must hold version, file type and data size.');
  end
  if v(2) ~= 0
    error('torvak_read_msh:version', ['torvak_read_msh: binary MSH files are not read; save ' ...
          'the mesh as ASCII (Mesh.Binary = 0).']);
  end
  if v(1) == 2.2
    version = 2;
  elseif v(1) == 4.1
    version = 4;
  else
    error('torvak_read_msh:version', ['torvak_read_msh: MSH version %g is not read; save the ' ...
          'mesh as version 2.2 or 4.1 (gmsh -format msh41).'], v(1));
  end
end

% The physical names: a struct array of dim, tag and name.
function names = physical_names(text, sec)
  names = struct('dim', {}, 'tag', {}, 'name', {});
  [body, found] = section(text, sec, 'PhysicalNames');
  if ~found
    return;
  end
  count = sscanf(body, '%d', 1);
  tok = regexp(body, '^[ \t]*(\d+)[ \t]+(\d+)[ \t]+"([^"\r\n]*)"', 'tokens', 'lineanchors');
  if isempty(count) || count ~= numel(tok)
    error('torvak_read_msh:format', ['torvak_read_msh: $PhysicalNames must hold its count ' ...
          'and then one line dim tag "name" per group.']);
  end
  for i = 1:numel(tok)
    names(i) = struct('dim', str2double(tok{i}{1}), 'tag', str2double(tok{i}{2}), ...
                      'name', tok{i}{3});
  end
end

% Nodes per element and dimension of Gmsh's element types (NaN: unknown).
function [nn, dim] = gmsh_type(t)
  nodes = [2 3 4 4 8 6 5 3 6 9 10 27 18 14 1 8 20 15 13 9 10 12 15 15 21 4 5 6 20 35 56];
  dims  = [1 2 2 3 3 3 3 1 2 2 3  3  3  3  0 2 3  3  3  2 2  2  2  2  2  1 1 1 3  3  3];
  nn = NaN;  dim = NaN;
  if t >= 1 && t <= numel(nodes) && t == fix(t)
    nn = nodes(t);  dim = dims(t);
  elseif t == 92
    nn = 64;  dim = 3;
  elseif t == 93
    nn = 125;  dim = 3;
  end
  if isnan(nn)
    error('torvak_read_msh:format', 'torvak_read_msh: unknown Gmsh element type %g.', t);
  end
end

% Blocks of elements of one Gmsh type: nodes (one row per element, Gmsh
% node tags), dim, and the physical tags: phys holds one per element (MSH
% 2.2, 0 for none), or physall the tags of the block's entity (MSH 4.1).
function b = block(type, dim, nodes, phys, physall)
  b = struct('type', type, 'dim', dim, 'nodes', nodes, 'phys', phys, 'physall', physall);
end

function truncated(name)
  error('torvak_read_msh:format', ['torvak_read_msh: section $%s ends before the values its ' ...
        'counts announce (the file is truncated?).'], name);
end

function check_count(c, name)
  if ~(c >= 0 && c == fix(c))
    error('torvak_read_msh:format', 'torvak_read_msh: a count of section $%s is not a whole number.', name);
  end
end

function [node_tags, coords, blocks] = read_v2(text, sec)
  v = numbers(text, sec, 'Nodes');
  if isempty(v)
    truncated('Nodes');
  end
  n = v(1);
  check_count(n, 'Nodes');
  if numel(v) < 1 + 4 * n
    truncated('Nodes');
  elseif numel(v) > 1 + 4 * n
    error('torvak_read_msh:format', 'torvak_read_msh: $Nodes holds more values than its %d nodes.', n);
  end
  a = reshape(v(2:end), 4, n).';
  node_tags = a(:, 1);
  coords = a(:, 2:4);

  v = numbers(text, sec, 'Elements');
  if isempty(v)
    truncated('Elements');
  end
  n = v(1);
  check_count(n, 'Elements');
  blocks = block([], [], [], [], []);
  blocks = blocks([]);
  p = 2;  e = 0;
  % Rows of the same element type and number of tags have the same length:
  % read each run of them at once.
  while e < n
    if p + 2 > numel(v)
      truncated('Elements');
    end
    t = v(p + 1);  k = v(p + 2);
    check_count(k, 'Elements');
    [nn, dim] = gmsh_type(t);
    len = 3 + k + nn;
    m = min(floor((numel(v) - p + 1) / len), n - e);
    if m < 1
      truncated('Elements');
    end
    starts = p + (0:m - 1) * len;
    r = find(v(starts + 1) ~= t | v(starts + 2) ~= k, 1);
    if ~isempty(r)
      m = r - 1;
    end
    rows = reshape(v(p:p + m * len - 1), len, m).';
    phys = zeros(m, 1);
    if k >= 1
      phys = rows(:, 4);
    end
    blocks(end + 1) = block(t, dim, rows(:, 4 + k:end), phys, []);
    p = p + m * len;
    e = e + m;
  end
  if p <= numel(v)
    error('torvak_read_msh:format', 'torvak_read_msh: $Elements holds more values than its %d elements.', n);
  end
end

function [node_tags, coords, blocks] = read_v4(text, sec)
  if any(strcmp({sec.name}, 'PartitionedEntities'))
    error('torvak_read_msh:format', 'torvak_read_msh: partitioned meshes are not read.');
  end
  % physical tags of the entities: rows [dim tag physical]
  ent = zeros(0, 3);
  if any(strcmp({sec.name}, 'Entities'))
    v = numbers(text, sec, 'Entities');
    if numel(v) < 4
      truncated('Entities');
    end
    count = v(1:4);
    p = 5;
    for dim = 0:3
      check_count(count(dim + 1), 'Entities');
      for i = 1:count(dim + 1)
        skip = 4;                    % tag and X Y Z of a point
        if dim > 0
          skip = 7;                  % tag and the bounding box
        end
        if p + skip > numel(v)
          truncated('Entities');
        end
        tag = v(p);
        np = v(p + skip);
        check_count(np, 'Entities');
        if p + skip + np > numel(v)
          truncated('Entities');
        end
        phys = v(p + skip + (1:np));
        ent = [ent; repmat([dim tag], np, 1), abs(phys)];
        p = p + skip + np + 1;
        if dim > 0                   % the bounding entities
          if p > numel(v)
            truncated('Entities');
          end
          check_count(v(p), 'Entities');
          p = p + v(p) + 1;
        end
      end
    end
    if p ~= numel(v) + 1
      error('torvak_read_msh:format', 'torvak_read_msh: $Entities does not hold the entities it counts.');
    end
  end

  v = numbers(text, sec, 'Nodes');
  if numel(v) < 4
    truncated('Nodes');
  end
  nb = v(1);  n = v(2);
  check_count(nb, 'Nodes');
  check_count(n, 'Nodes');
  node_tags = cell(nb, 1);
  coords = cell(nb, 1);
  p = 5;
  for i = 1:nb
    if p + 3 > numel(v)
      truncated('Nodes');
    end
    dim = v(p);  parametric = v(p + 2);  m = v(p + 3);
    check_count(m, 'Nodes');
    width = 3 + (parametric ~= 0) * dim;
    p = p + 4;
    if p + m * (1 + width) - 1 > numel(v)
      truncated('Nodes');
    end
    node_tags{i} = v(p:p + m - 1);
    a = reshape(v(p + m:p + m + m * width - 1), width, m).';
    coords{i} = a(:, 1:3);
    p = p + m * (1 + width);
  end
  node_tags = vertcat(node_tags{:}, zeros(0, 1));
  coords = vertcat(coords{:}, zeros(0, 3));
  if p ~= numel(v) + 1 || numel(node_tags) ~= n
    error('torvak_read_msh:format', 'torvak_read_msh: $Nodes does not hold the %d nodes it counts.', n);
  end

  v = numbers(text, sec, 'Elements');
  if numel(v) < 4
    truncated('Elements');
  end
  nb = v(1);  n = v(2);
  check_count(nb, 'Elements');
  check_count(n, 'Elements');
  blocks = block([], [], [], [], []);
  blocks = blocks([]);
  p = 5;  total = 0;
  for i = 1:nb
    if p + 3 > numel(v)
      truncated('Elements');
    end
    dim = v(p);  tag = v(p + 1);  t = v(p + 2);  m = v(p + 3);
    check_count(m, 'Elements');
    nn = gmsh_type(t);
    p = p + 4;
    if p + m * (1 + nn) - 1 > numel(v)
      truncated('Elements');
    end
    rows = reshape(v(p:p + m * (1 + nn) - 1), 1 + nn, m).';
    phys = ent(ent(:, 1) == dim & ent(:, 2) == tag, 3);
    blocks(end + 1) = block(t, dim, rows(:, 2:end), [], phys.');
    p = p + m * (1 + nn);
    total = total + m;
  end
  if p ~= numel(v) + 1 || total ~= n
    error('torvak_read_msh:format', 'torvak_read_msh: $Elements does not hold the %d elements it counts.', n);
  end
end

% 'it holds Gmsh element types 2 (...), 15 (...)' for the error message.
function s = found_types(blocks)
  if isempty(blocks)
    s = 'it holds no elements';
    return;
  end
  names = {1, '2-node line'; 2, '3-node triangle'; 3, '4-node quadrangle'; ...
           4, '4-node tetrahedron'; 8, '3-node line'; 9, '6-node triangle'; ...
           10, '9-node quadrangle'; 15, 'point'; 16, '8-node quadrangle'};
  t = unique([blocks.type]);
  parts = cell(1, numel(t));
  for i = 1:numel(t)
    parts{i} = sprintf('%d', t(i));
    k = find([names{:, 1}] == t(i), 1);
    if ~isempty(k)
      parts{i} = sprintf('%d (%s)', t(i), names{k, 2});
    end
  end
  s = ['it holds Gmsh element types ' strjoin(parts, ', ')];
end

% Drops the coordinates the type does not have, which must be zero.
function xy = cut_coordinates(p, kind, tags, file)
  if isempty(p)
    xy = zeros(0, kind.ncoor);
    return;
  end
  extent = max(max(p, [], 1) - min(p, [], 1));
  if extent == 0
    extent = max([abs(p(:)); 1]);
  end
  dropped = abs(p(:, kind.ncoor + 1:3));
  [worst, at] = max(dropped(:));
  if ~isempty(worst) && worst > 1e-9 * extent
    [node, c] = ind2sub(size(dropped), at);
    axes_names = 'xyz';
    kept = {'x', 'x and y'};
    error('torvak_read_msh:coordinate', ['torvak_read_msh: node %d (Gmsh node %d) of %s ' ...
          'has %s = %g, but type %d takes %s only: the mesh must lie %s.'], node, tags(node), ...
          file, axes_names(kind.ncoor + c), p(node, kind.ncoor + c), kind.code, ...
          kept{kind.ncoor}, where_it_lies(kind.ncoor));
  end
  xy = p(:, 1:kind.ncoor);
end

function s = where_it_lies(ncoor)
  if ncoor == 1
    s = 'on the x axis (y = z = 0)';
  else
    s = 'in the plane z = 0';
  end
end

% Gmsh's node order of each element turned into the type's, elements whose
% corners run clockwise turned round first.
function km = node_order(xy, km, kind)
  if ~isempty(kind.turned) && ~isempty(km)
    ncorner = 3 + (kind.gmsh == 16);
    x = reshape(xy(km(:, 1:ncorner), 1), size(km, 1), ncorner);
    y = reshape(xy(km(:, 1:ncorner), 2), size(km, 1), ncorner);
    next = [2:ncorner 1];
    area = sum(x .* y(:, next) - x(:, next) .* y, 2);   % twice the signed area
    cw = area < 0;
    km(cw, :) = km(cw, kind.turned);
  end
  km = km(:, kind.order);
end

% The struct of the physical groups' node numbers.
function groups = group_nodes(blocks, names, tags)
  % rows [dim physical node-tag] of every element of every group
  parts = cell(1, numel(blocks));
  for i = 1:numel(blocks)
    b = blocks(i);
    if ~isempty(b.phys)
      rows = repmat(b.phys, 1, size(b.nodes, 2));
      parts{i} = [repmat(b.dim, numel(b.nodes), 1), rows(:), b.nodes(:)];
    else
      q = cell(1, numel(b.physall));
      for j = 1:numel(b.physall)
        q{j} = [repmat([b.dim b.physall(j)], numel(b.nodes), 1), b.nodes(:)];
      end
      parts{i} = vertcat(q{:}, zeros(0, 3));
    end
  end
  member = unique(vertcat(parts{:}, zeros(0, 3)), 'rows');
  member = member(member(:, 2) ~= 0, :);

  % the groups: the named ones in the order of $PhysicalNames, then the
  % others by dimension and number
  keys = zeros(0, 2);
  labels = {};
  for i = 1:numel(names)
    keys(end + 1, :) = [names(i).dim, names(i).tag];
    labels{end + 1} = names(i).name;
  end
  kinds = {'point', 'curve', 'surface', 'volume'};
  others = unique(member(:, 1:2), 'rows');
  for i = 1:size(others, 1)
    if ~any(keys(:, 1) == others(i, 1) & keys(:, 2) == others(i, 2))
      keys(end + 1, :) = others(i, :);
      labels{end + 1} = sprintf('%s_%d', kinds{others(i, 1) + 1}, others(i, 2));
    end
  end

  groups = struct();
  fields = {};
  done = false(1, numel(labels));
  for i = 1:numel(labels)
    if done(i)
      continue;
    end
    same = strcmp(labels, labels{i});      % this name in every dimension
    done = done | same;
    k = find(same);
    nodes = zeros(0, 1);
    for j = k
      at = member(:, 1) == keys(j, 1) & member(:, 2) == keys(j, 2);
      nodes = [nodes; member(at, 3)];
    end
    [inside, number] = ismember(unique(nodes), tags);
    field = unique_name(valid_name(labels{i}), fields);
    fields{end + 1} = field;
    groups.(field) = reshape(sort(number(inside)), [], 1);
  end
end

% A valid field name made from name as matlab.lang.makeValidName makes it.
function s = valid_name(name)
  s = strtrim(name);
  % white space removed, a lowercase letter after it capitalised
  [starts, ends] = regexp(s, '\s+');
  for i = numel(starts):-1:1
    after = ends(i) + 1;
    if after <= numel(s) && s(after) >= 'a' && s(after) <= 'z'
      s(after) = upper(s(after));
    end
    s(starts(i):ends(i)) = [];
  end
  s(~(isletter_ascii(s) | (s >= '0' & s <= '9') | s == '_')) = '_';
  if isempty(s)
    s = 'x';
  elseif iskeyword(s)
    s = ['x' upper(s(1)) s(2:end)];
  elseif ~isletter_ascii(s(1))
    s = ['x' s];
  end
  s = s(1:min(end, 63));
end

function t = isletter_ascii(s)
  t = (s >= 'a' & s <= 'z') | (s >= 'A' & s <= 'Z');
end

% name, or name_1, name_2, ... if the earlier fields hold it.
function s = unique_name(name, fields)
  s = name;
  k = 0;
  while any(strcmp(fields, s))
    k = k + 1;
    suffix = sprintf('_%d', k);
    s = [name(1:min(end, 63 - numel(suffix))) suffix];
  end
end
