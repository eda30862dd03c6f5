function [xy, km] = hand_mesh(kind, nx, ny, B, H)
% [xy, km] = hand_mesh(kind, nx, ny, B, H)
% A structured mesh of nx x ny cells on [0, B] x [0, H], built by hand in
% the node order of help torvak_s, for the tests of torvak_read_msh and
% torvak_write_vtk. kind:
%   'quad8'  eight-node quadrilaterals (type 1416): node 1 top right, 2
%            bottom right, 3 top left, 4 bottom left, then the mid-sides 5
%            right, 6 left, 7 top, 8 bottom; nodes numbered column by column
%   'tri6'   six-node triangles (type 2036), two per cell, split by the
%            diagonal from bottom right to top left (as gmsh's structured
%            mesh splits it): corners counterclockwise, then the mid-sides
%            of 1-2, 2-3, 3-1
%   'tri3'   the same triangles with their corners only (type 1036)
  switch kind
    case 'quad8'
      [xy, km] = hand_quad8(nx, ny, B, H);
    case 'tri6'
      [xy, km] = hand_triangles(nx, ny, B, H, 2);
    case 'tri3'
      [xy, km] = hand_triangles(nx, ny, B, H, 1);
    otherwise
      error('hand_mesh: unknown kind %s', kind);
  end
end

function [xy, km] = hand_quad8(nx, ny, B, H)
  % nx x ny eight-node quadrilaterals on [0, B] x [0, H] in the node order
  % of help torvak_s: 1 top right, 2 bottom right, 3 top left, 4 bottom
  % left, 5 right, 6 left, 7 top, 8 bottom
  node = zeros(2 * ny + 1, 2 * nx + 1);
  xy = zeros(0, 2);
  for c = 1:2 * nx + 1
    for r = 1:2 * ny + 1
      if mod(c, 2) == 1 || mod(r, 2) == 1
        xy(end + 1, :) = [(c - 1) * B / (2 * nx), (r - 1) * H / (2 * ny)];
        node(r, c) = size(xy, 1);
      end
    end
  end
  km = zeros(0, 8);
  for i = 1:nx
    for j = 1:ny
      c = 2 * i - 1;  r = 2 * j - 1;
      km(end + 1, :) = [node(r + 2, c + 2), node(r, c + 2), node(r + 2, c), node(r, c), ...
                        node(r + 1, c + 2), node(r + 1, c), node(r + 2, c + 1), node(r, c + 1)];
    end
  end
end

function [xy, km] = hand_triangles(nx, ny, B, H, order)
  % each cell split by its diagonal from bottom right to top left, as gmsh's
  % structured mesh splits it; corners counterclockwise, then (order 2)
  % the mid-sides of 1-2, 2-3, 3-1
  g = order * [nx ny] + 1;
  [X, Y] = ndgrid((0:g(1) - 1) * B / (g(1) - 1), (0:g(2) - 1) * H / (g(2) - 1));
  xy = [X(:) Y(:)];
  id = @(a, b) (b - 1) * g(1) + a;             % grid point a along x, b along y
  km = zeros(0, 3 * order);
  for i = 1:nx
    for j = 1:ny
      a = order * (i - 1) + 1;  b = order * (j - 1) + 1;  s = order;
      bl = id(a, b);  br = id(a + s, b);  tr = id(a + s, b + s);  tl = id(a, b + s);
      if order == 1
        km(end + 1:end + 2, :) = [bl br tl; br tr tl];
      else
        km(end + 1:end + 2, :) = [bl br tl id(a + 1, b) id(a + 1, b + 1) id(a, b + 1);
                                  br tr tl id(a + 2, b + 1) id(a + 1, b + 2) id(a + 1, b + 1)];
      end
    end
  end
  used = unique(km(:));                        % order 2: drop the unused grid points
  [~, km] = ismember(km, used);
  xy = xy(used, :);
end
