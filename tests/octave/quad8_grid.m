function [xy, km, w] = quad8_grid(nx, ny, a, b, numbering)
% The mesh of nx x ny eight-node quadrilaterals (type 1416) on [0, a] x
% [0, b], for the end-to-end tests: the grid points at half the element
% size without the element centres, numbered column by column from the
% bottom (across the short side), then renumbered when numbering is given
% (node k of that order becomes numbering(k)); w the lumped masses of unit
% density and thickness, 3/76 of an element's to each corner and 16/76 to
% each mid-side node.
  dx = a / nx;  dy = b / ny;
  node = zeros(2 * ny + 1, 2 * nx + 1);  xy = zeros(0, 2);
  for c = 1:2 * nx + 1
    for r = 1:2 * ny + 1
      if mod(c, 2) == 1 || mod(r, 2) == 1
        xy(end + 1, :) = [(c - 1) * dx / 2, (r - 1) * dy / 2];
        node(r, c) = rows(xy);
      end
    end
  end
  km = zeros(nx * ny, 8);
  for i = 1:nx
    for j = 1:ny
      c = 2 * i - 1;  r = 2 * j - 1;
      km((i - 1) * ny + j, :) = [node(r + 2, c + 2), node(r, c + 2), node(r + 2, c), ...
                                 node(r, c), node(r + 1, c + 2), node(r + 1, c), ...
                                 node(r + 2, c + 1), node(r, c + 1)];
    end
  end
  if nargin > 4
    xy(numbering, :) = xy;
    km = numbering(km);
  end
  w = zeros(rows(xy), 1);
  for e = 1:rows(km)
    w(km(e, 1:4)) += 3 / 76 * dx * dy;
    w(km(e, 5:8)) += 16 / 76 * dx * dy;
  end
end
