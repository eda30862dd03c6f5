% torvak_read_msh against meshes that gmsh makes here from the .geo files
% in tests/octave/meshes/, saved as MSH 2.2 and as MSH 4.1:
% - a 2 x 1 rectangle in a structured mesh of 4 x 2 cells, as eight-node
%   quadrangles (1416), six-node (2036) and three-node (1036) triangles,
%   each also with its surface turned over (elements clockwise): the mesh
%   is the one built by hand (hand_mesh.m: the same elements), every
%   element is in the node order of help torvak_s (mid-side nodes halfway
%   between the right corners, the corners in the right sense), and
%   torvak_s gives the frequencies of the hand-built model, clamped along
%   the physical curve "left edge"; both MSH versions give the same bits;
% - the physical groups: names made valid field names, an unnamed group,
%   a point, a point off the model (empty), two groups on one surface
%   (MSH 2.2 lists its elements twice; they are taken once);
% - line meshes for each ncoor: a beam on the x axis (10015), a plane
%   portal frame (20) and a space frame (120) against hand-built models;
% - a hand-written MSH 2.2 file: node tags that are no sequence, an unused
%   node, names colliding after the rules, a name in two dimensions, CRLF
%   line ends;
% - errors: a missing file, a file that is no MSH file, truncated files of
%   both versions, version 3.0, a binary file, quadrangles asked of a
%   triangle mesh, bad type codes, a 3D mesh and a 3D frame cut to 2D, a
%   node tag without coordinates, a value that is no number.
1;

function check(ok, varargin)
  if ~ok
    error(varargin{:});
  end
end

function check_close(name, got, want, tol)
  err = max(abs(got(:) - want(:))) / max(abs(want(:)));
  check(isequal(size(got), size(want)) && err <= tol, '%s: %s, expected %s (error %g)', ...
        name, mat2str(got, 12), mat2str(want, 12), err);
end

function mesh = run_gmsh(geo, dim, args, format, out)
  % mesh the .geo file of tests/octave/meshes with gmsh into the file out
  here = fileparts(mfilename('fullpath'));
  cmd = sprintf('gmsh -%d "%s" %s -format %s -o "%s" 2>&1', dim, ...
                fullfile(here, 'meshes', geo), args, format, out);
  [status, text] = system(cmd);
  check(status == 0 && exist(out, 'file') == 2, 'gmsh failed: %s\n%s', cmd, text);
  mesh = out;
end

function write_file(name, text)
  fid = fopen(name, 'w');
  fwrite(fid, text, 'char');
  fclose(fid);
end

function text = read_file(name)
  fid = fopen(name, 'r');
  text = fread(fid, [1 Inf], '*char');
  fclose(fid);
end

function sig = element_set(xy, km)
  % the elements as sets of node positions, sorted: equal for the same mesh
  % however its nodes and elements are numbered
  nel = size(km, 1);
  sig = zeros(nel, numel(km(1, :)) * size(xy, 2));
  for e = 1:nel
    p = round(xy(km(e, :), :) * 1e8) / 1e8;
    p = sortrows(p);
    sig(e, :) = reshape(p.', 1, []);
  end
  sig = sortrows(sig);
end

function check_node_order(name, xy, km, type)
  % mid-side nodes halfway between their corners, corners in the sense of
  % help torvak_s, for every element
  x = reshape(xy(km, 1), size(km));
  y = reshape(xy(km, 2), size(km));
  if type == 1416
    mids = [5 1 2; 6 3 4; 7 1 3; 8 2 4];
    ring = [1 2 4 3];                          % clockwise
    sense = -1;
  else
    mids = [4 1 2; 5 2 3; 6 3 1];
    ring = [1 2 3];                            % counterclockwise
    sense = 1;
  end
  for m = mids.'
    off = abs(x(:, m(1)) - (x(:, m(2)) + x(:, m(3))) / 2) + abs(y(:, m(1)) - (y(:, m(2)) + y(:, m(3))) / 2);
    check(all(off < 1e-9), '%s: node %d is not halfway between nodes %d and %d', name, m(1), m(2), m(3));
  end
  xr = x(:, ring);  yr = y(:, ring);  nxt = [2:numel(ring) 1];
  area = sum(xr .* yr(:, nxt) - xr(:, nxt) .* yr, 2) / 2;
  check(all(sense * area > 0), '%s: corners %s do not run %s', name, mat2str(ring), ...
        ifelse_text(sense > 0, 'counterclockwise', 'clockwise'));
end

function s = ifelse_text(c, a, b)
  if c
    s = a;
  else
    s = b;
  end
end

function w = frequencies(xy, km, ep, kr)
  [nconv, w] = torvak_s(4, xy, km, ep, kr, struct('report', false, 'solver', 'lanczos', ...
                                                   'density', 2, 'renumber', true));
  check(nconv == 4, 'only %d modes', nconv);
end

% gmsh runs without the runtimes the sanitizer build preloads into Octave
% (gmsh is not built for them, and LeakSanitizer would fail it at its exit)
setenv('LD_PRELOAD', '');
[status, text] = system('gmsh --version 2>&1');
check(status == 0, ['test_read_msh: gmsh is not installed or does not run (scripts/setup.sh ' ...
                    'installs it): %s'], text);
work = tempname();
mkdir(work);

% ---- the rectangle in each element type, both versions, both senses ------
% label, gmsh arguments, type, hand-built model, ep
B = 2;  H = 1;  nx = 4;  ny = 2;
[q8.xy, q8.km] = hand_mesh('quad8', nx, ny, B, H);
[t6.xy, t6.km] = hand_mesh('tri6', nx, ny, B, H);
[t3.xy, t3.km] = hand_mesh('tri3', nx, ny, B, H);
cases = {'quad8',       '-setnumber quad8 1',               1416, q8, [0.1 100 0.3];
         'quad8 turned', '-setnumber quad8 1 -setnumber flip 1', 1416, q8, [0.1 100 0.3];
         'tri6',        '-order 2',                         2036, t6, zeros(1, 0);
         'tri6 turned', '-order 2 -setnumber flip 1',       2036, t6, zeros(1, 0);
         'tri3',        '',                                 1036, t3, [0.1 100 0.3];
         'tri3 turned', '-setnumber flip 1',                1036, t3, [0.1 100 0.3]};
for c = 1:size(cases, 1)
  [label, args, type, hand, ep1] = cases{c, :};
  ndof = 2 - (type == 2036);
  read = {};
  for format = {'msh22', 'msh41'}
    file = run_gmsh('rectangle.geo', 2, args, format{1}, fullfile(work, 'rect.msh'));
    [xy, km, groups, tags] = torvak_read_msh(file, type);
    name = sprintf('%s, %s', label, format{1});
    check(isequal(size(xy), size(hand.xy)) && isequal(size(km), size(hand.km)), ...
          '%s: %d x %d xy and %d x %d km, expected %d x %d and %d x %d', name, size(xy), size(km), ...
          size(hand.xy), size(hand.km));
    check(isequal(element_set(xy, km), element_set(hand.xy, hand.km)), ...
          '%s: the elements are not those built by hand', name);
    check(issorted(tags) && numel(unique(km(:))) == size(xy, 1), ...
          '%s: the nodes are not the elements'' nodes in the order of their tags', name);
    if type ~= 1036
      check_node_order(name, xy, km, type);
    end

    % groups: the nodes on the left edge, bottom, right edge (unnamed), a
    % corner, a point on no element, and the surface (in two groups)
    want = {'leftEdge', xy(:, 1) == 0;  'bottom', xy(:, 2) == 0;  'curve_7', xy(:, 1) == B;
            'corner', xy(:, 1) == B & xy(:, 2) == H;  'loose', false(size(xy, 1), 1);
            'plate', true(size(xy, 1), 1);  'plateCopy', true(size(xy, 1), 1)};
    check(isequal(sort(fieldnames(groups)), sort(want(:, 1))), '%s: groups %s', name, ...
          strjoin(fieldnames(groups).', ' '));
    for g = 1:size(want, 1)
      got = groups.(want{g, 1});
      check(isequal(got, find(want{g, 2})) && size(got, 2) == 1, '%s: group %s holds %s', ...
            name, want{g, 1}, mat2str(got));
    end

    % the frequencies of the hand-built model, clamped on the left edge
    ep = repmat(ep1, size(km, 1), 1);
    kr = zeros(size(xy, 1), ndof);
    kr(groups.leftEdge, :) = 1;
    hkr = zeros(size(hand.xy, 1), ndof);
    hkr(hand.xy(:, 1) == 0, :) = 1;
    check_close([name ': omega'], frequencies(xy, km, ep, kr), ...
                frequencies(hand.xy, hand.km, repmat(ep1, size(hand.km, 1), 1), hkr), 1e-9);
    read{end + 1} = {xy, km, groups, tags};
  end
  check(isequal(read{1}, read{2}), '%s: MSH 2.2 and 4.1 give different results', label);
end

% ---- line meshes: a beam, a plane frame, a space frame -------------------
% beam along x: 8 elements of 0.25, EI 2, mu 3 (type 10015), clamped
for format = {'msh22', 'msh41'}
  file = run_gmsh('beam.geo', 1, '', format{1}, fullfile(work, 'beam.msh'));
  [xy, km, groups] = torvak_read_msh(file, 10015);
  check(size(xy, 2) == 1 && max(abs(sort(xy(km(:, 1))) - (0:7).' * 0.25)) < 1e-9 && ...
        all(xy(km(:, 2)) - xy(km(:, 1)) > 0.2499), '%s: beam %s', format{1}, mat2str(xy(km)));
  check(isequal(xy(groups.clamped), 0) && numel(groups.beam) == 9, '%s: beam groups', format{1});
  kr = zeros(9, 2);  kr(groups.clamped, :) = 1;
  hand = (0:8).' * 0.25;  hkr = zeros(9, 2);  hkr(1, :) = 1;
  opts = struct('report', false, 'solver', 'lanczos');
  [~, w] = torvak_s(3, xy, km, repmat([2 3], 8, 1), kr, opts);
  [~, want] = torvak_s(3, hand, [(1:8).' (2:9).'], repmat([2 3], 8, 1), hkr, opts);
  check_close([format{1} ': beam omega'], w, want, 1e-10);
end

% portal frames: columns of height 3, a beam of span 4, 3 elements each;
% depth 0 in the plane (type 20, mass from density), depth 1.5 in space
% (type 120)
n = 3;
s = (0:n).' / n;
for depth = [0 1.5]
  col = [zeros(n + 1, 1), 3 * s, zeros(n + 1, 1)];
  hand = [col; [4 * s(2:end), 3 + 0 * s(2:end), depth * s(2:end)]; ...
          [4 + 0 * s(2:end), 3 * (1 - s(2:end)), depth + 0 * s(2:end)]];
  hkm = [(1:3 * n).' (2:3 * n + 1).'];
  feet = [1; 3 * n + 1];
  if depth == 0
    type = 20;  hand = hand(:, 1:2);  ep1 = [10 100 0 0];  ndof = 3;
  else
    type = 120;  ep1 = [100 40 1 2 0.5 1];  ndof = 6;
  end
  for format = {'msh22', 'msh41'}
    file = run_gmsh('frame.geo', 1, sprintf('-setnumber depth %g', depth), format{1}, ...
                    fullfile(work, 'frame.msh'));
    [xy, km, groups] = torvak_read_msh(file, type);
    name = sprintf('frame %d, %s', type, format{1});
    check(isequal(size(xy), size(hand)) && isequal(element_set(xy, km), element_set(hand, hkm)), ...
          '%s: not the frame built by hand', name);
    check(isequal(sortrows(xy(groups.feet, :)), sortrows(hand(feet, :))) && ...
          numel(groups.frame) == size(xy, 1), '%s: groups', name);
    kr = zeros(size(xy, 1), ndof);  kr(groups.feet, :) = 1;
    hkr = zeros(size(hand, 1), ndof);  hkr(feet, :) = 1;
    opts = struct('report', false, 'solver', 'lanczos', 'density', 0.5);
    [~, w] = torvak_s(4, xy, km, repmat(ep1, size(km, 1), 1), kr, opts);
    [~, want] = torvak_s(4, hand, hkm, repmat(ep1, size(hkm, 1), 1), hkr, opts);
    check_close([name ': omega'], w, want, 1e-9);
  end
end

% ---- a file written by hand: tags, names, CRLF -----------------------
nl = sprintf('\n');
text = ['$MeshFormat' nl '2.2 0 8' nl '$EndMeshFormat' nl ...
        '$PhysicalNames' nl '6' nl '1 1 "left edge"' nl '1 2 "1st"' nl '1 3 "end"' nl ...
        '1 4 "a-b"' nl '1 5 "a_b"' nl '2 6 "left edge"' nl '$EndPhysicalNames' nl ...
        '$Nodes' nl '5' nl '40 0 1 0' nl '10 0 0 0' nl '99 5 5 0' nl '30 1 1 0' nl ...
        '20 1 0 0' nl '$EndNodes' nl ...
        '$Elements' nl '8' nl '1 15 2 7 5 99' nl '2 1 2 1 4 40 10' nl '3 1 2 2 1 10 20' nl ...
        '4 1 2 3 2 20 30' nl '5 1 2 4 3 30 40' nl '6 1 2 5 3 30 40' nl ...
        '7 2 2 6 1 10 20 30' nl '8 2 2 6 1 10 30 40' nl '$EndElements' nl];
want_groups = struct('leftEdge', (1:4).', 'x1st', [1; 2], 'xEnd', [2; 3], 'a_b', [3; 4], ...
                     'a_b_1', [3; 4], 'point_7', zeros(0, 1));
for crlf = [false true]
  file = fullfile(work, 'hand.msh');
  if crlf
    write_file(file, strrep(text, nl, [char(13) nl]));
  else
    write_file(file, text);
  end
  [xy, km, groups, tags] = torvak_read_msh(file, 1036);
  check(isequal(xy, [0 0; 1 0; 1 1; 0 1]) && isequal(km, [1 2 3; 1 3 4]) && ...
        isequal(tags, [10; 20; 30; 40]), 'hand-written file (CRLF %d): %s, %s', crlf, ...
        mat2str(xy), mat2str(km));
  check(isequal(groups, want_groups), 'hand-written file (CRLF %d): groups %s', crlf, ...
        strjoin(fieldnames(groups).', ' '));
  [xy, km] = torvak_read_msh(file, 10);        % its lines, as bars
  check(isequal(km, [4 1; 1 2; 2 3; 3 4]) && isequal(xy, [0 0; 1 0; 1 1; 0 1]), ...
        'hand-written file: lines %s', mat2str(km));
end

% ---- errors ---------------------------------------------------------------
quads22 = read_file(run_gmsh('rectangle.geo', 2, '-setnumber quad8 1', 'msh22', ...
                             fullfile(work, 'q22.msh')));
quads41 = read_file(run_gmsh('rectangle.geo', 2, '-setnumber quad8 1', 'msh41', ...
                             fullfile(work, 'q41.msh')));
tris = run_gmsh('rectangle.geo', 2, '', 'msh41', fullfile(work, 'tri.msh'));
box = run_gmsh('box.geo', 3, '', 'msh41', fullfile(work, 'box.msh'));
frame3d = run_gmsh('frame.geo', 1, '-setnumber depth 1.5', 'msh22', fullfile(work, 'f3.msh'));
binary = run_gmsh('rectangle.geo', 2, '-setnumber quad8 1 -bin', 'msh41', fullfile(work, 'bin.msh'));
at = strfind(quads41, '$Elements');
half = strfind(quads22, '$EndNodes');
% a node line removed (its tag stays in the elements), and a non-number
lines = strsplit(quads22, nl);
k = find(strcmp(lines, '$Nodes'));
count = str2double(lines{k + 1});
no_node = strjoin([lines(1:k), {sprintf('%d', count - 1)}, lines(k + 3:end)], nl);
bad_value = strrep(quads22, [nl '1 0 0 0' nl], [nl '1 0 zero 0' nl]);
% the last element line removed, the counts kept
lines41 = strsplit(quads41, nl);
k = find(strcmp(lines41, '$EndElements'));
short = strjoin(lines41([1:k - 2, k:end]), nl);
files = {'truncated41', quads41(1:at + 60);             % cut inside $Elements
         'truncated22', quads22(1:half - 1);            % cut inside $Nodes
         'cut22', quads22(1:end - 40);                  % $EndElements lost
         'short41', short;
         'v30', strrep(quads41, '4.1 0 8', '3.0 0 8');
         'v22lines', strrep(quads41, ['$MeshFormat' nl '4.1'], ['$MeshFormat' nl '2.2']);
         'text', ['this is no mesh' nl];
         'nonode', no_node;
         'badvalue', bad_value};
for i = 1:size(files, 1)
  write_file(fullfile(work, [files{i, 1} '.msh']), files{i, 2});
end
check(~strcmp(bad_value, quads22) && ~strcmp(no_node, quads22) && ~strcmp(short, quads41), ...
      'an edited file is unchanged');
errors = {fullfile(work, 'none.msh'), 1416, 'torvak_read_msh:file';
          fullfile(work, 'truncated41.msh'), 1416, 'torvak_read_msh:format';
          fullfile(work, 'truncated22.msh'), 1416, 'torvak_read_msh:format';
          fullfile(work, 'cut22.msh'), 1416, 'torvak_read_msh:format';
          fullfile(work, 'short41.msh'), 1416, 'torvak_read_msh:format';
          fullfile(work, 'v30.msh'), 1416, 'torvak_read_msh:version';
          fullfile(work, 'v22lines.msh'), 1416, 'torvak_read_msh:format';
          fullfile(work, 'text.msh'), 1416, 'torvak_read_msh:format';
          fullfile(work, 'nonode.msh'), 1416, 'torvak_read_msh:format';
          fullfile(work, 'badvalue.msh'), 1416, 'torvak_read_msh:format';
          binary, 1416, 'torvak_read_msh:version';
          tris, 1416, 'torvak_read_msh:noElements';
          tris, 2036, 'torvak_read_msh:noElements';
          tris, 16, 'torvak_read_msh:type';
          tris, 1417, 'torvak_read_msh:type';
          tris, '1416', 'torvak_read_msh:type';
          tris, [1036 1416], 'torvak_read_msh:type';
          box, 1036, 'torvak_read_msh:coordinate';
          frame3d, 20, 'torvak_read_msh:coordinate';
          frame3d, 15, 'torvak_read_msh:coordinate';
          123, 1416, 'torvak_read_msh:file'};
for i = 1:size(errors, 1)
  [file, type, id] = errors{i, :};
  try
    expect_error(id, @() torvak_read_msh(file, type));
  catch err
    error('case %d (%s, type %s): %s', i, num2str(file), num2str(type), err.message);
  end
end
expect_error('torvak_read_msh:nargin', @() torvak_read_msh(tris));
% the message names what the file holds
try
  torvak_read_msh(tris, 1416);
catch err
  check(~isempty(strfind(err.message, '2 (3-node triangle)')), 'message: %s', err.message);
end
% the cube's edges (gmsh saves every element of a file without physical
% groups) as space bars: no coordinate is dropped for type 110
[xy, km] = torvak_read_msh(box, 110);
check(size(xy, 2) == 3 && max(xy(:, 3)) == 1 && min(xy(:, 3)) == 0, 'box as 3D bars');

confirm_recursive_rmdir(false);
rmdir(work, 's');
disp('test_read_msh: all checks passed');
