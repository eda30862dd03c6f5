function models = bench_models()
% The models of the solver comparison, each a struct with the arguments of
% torvak_s (xy, km, ep, kr, mk), its own sparse K and M of the full order,
% the numbers of free DOFs (free) and the mode counts k it is timed for (ks):
%   cantilever  200 beam elements with consistent mass (type 10015)
%   frame       plane frame of 160 storeys and 5 bays (type 10020), the
%               nodes numbered floor by floor: 2880 free DOFs, hbw 21
%   plate       200 x 4 eight-node quadrilaterals (type 1416) with lumped
%               masses, clamped at one short edge: 5600 free DOFs, hbw 34
%   wall        6 x 12 eight-node quadrilaterals standing on their clamped
%               base, the nodes numbered row by row across: 480 free DOFs,
%               hbw 46, timed for 50 modes only
% The element matrices come from the independent reference routines of
% tests/octave (ref_beam, ref_frame2d, ref_quad8).
  models = {cantilever(200), frame(160, 5), plate(200, 4), wall(6, 12)};
  for i = 1:3
    models{i}.ks = [5 10 20 50];
  end
  models{4}.ks = 50;
end

function m = cantilever(nel)
  L = 10;  EI = 2.1e6;  mu = 78.5;
  nnode = nel + 1;
  m.name = sprintf('cantilever %d beams', nel);
  m.xy = (0:nel)' * (L / nel);
  m.km = [(1:nel)', (2:nnode)'];
  m.ep = repmat([EI mu], nel, 1);
  m.kr = zeros(nnode, 2);  m.kr(1, :) = 1;
  m.mk = [];
  [m.K, m.M] = bench_assemble(nnode, 2, m.km, @(e) ref_beam(L / nel, EI, mu, 0), []);
  m = finish(m);
end

function m = frame(storeys, bays)
  h = 3;  b = 5;                          % storey height, bay width [m]
  EI = 4e7;  EA = 4e9;  mu = 400;         % every member alike
  per = bays + 1;
  nnode = (storeys + 1) * per;
  [c, f] = ndgrid(0:bays, 0:storeys);
  m.name = sprintf('frame %d storeys', storeys);
  m.xy = [c(:) * b, f(:) * h];
  node = @(col, fl) fl * per + col + 1;
  cols = zeros(storeys * per, 2);  beams = zeros(storeys * bays, 2);
  for fl = 0:storeys - 1
    cols(fl * per + (1:per), :) = [node(0:bays, fl)', node(0:bays, fl + 1)'];
    beams(fl * bays + (1:bays), :) = [node(0:bays - 1, fl + 1)', node(1:bays, fl + 1)'];
  end
  m.km = [cols; beams];
  m.ep = repmat([EI EA mu], rows(m.km), 1);
  m.kr = zeros(nnode, 3);  m.kr(1:per, :) = 1;
  m.mk = [];
  el = @(e) ref_frame2d(m.xy(m.km(e, 1), :), m.xy(m.km(e, 2), :), EI, EA, mu);
  [m.K, m.M] = bench_assemble(nnode, 3, m.km, el, []);
  m = finish(m);
end

function m = plate(nx, ny)
  L = 8;  H = 0.16;  thick = 0.01;  E = 210e9;  nu = 0.3;  rho = 7850;
  % Grid points at half the element size without element centres, numbered
  % column by column from the bottom (across the short side), clamped at
  % x = 0.
  m = quad8_model(nx, ny, L / nx, H / ny, thick, E, nu, rho, false);
  m.name = sprintf('plate %d quads', nx * ny);
  m.kr(m.xy(:, 1) == 0, :) = 1;
  m = finish(m);
end

function m = wall(nx, ny)
  % A concrete wall 6 m wide and 12 m high, 0.2 m thick, on a clamped base;
  % the grid points numbered row by row from the bottom (across the width).
  m = quad8_model(nx, ny, 1, 1, 0.2, 30e9, 0.2, 2500, true);
  m.name = sprintf('wall %d quads', nx * ny);
  m.kr(m.xy(:, 2) == 0, :) = 1;
  m = finish(m);
end

function m = quad8_model(nx, ny, dx, dy, thick, E, nu, rho, by_rows)
  % nx x ny eight-node quadrilaterals of dx x dy (type 1416), lumped masses
  % (3/76 of an element's mass to each corner, 16/76 to each mid-side
  % node), nothing held yet. The grid points at half the element size
  % without the element centres are numbered column by column from the
  % bottom, or row by row from the left when by_rows.
  node = zeros(2 * ny + 1, 2 * nx + 1);
  xy = zeros((2 * nx + 1) * (2 * ny + 1), 2);
  nnode = 0;
  [outer, inner] = deal(2 * nx + 1, 2 * ny + 1);
  if by_rows
    [outer, inner] = deal(inner, outer);
  end
  for a = 1:outer
    for b = 1:inner
      [c, r] = deal(a, b);
      if by_rows
        [c, r] = deal(b, a);
      end
      if mod(c, 2) == 0 && mod(r, 2) == 0
        continue;
      end
      nnode += 1;
      xy(nnode, :) = [(c - 1) * dx / 2, (r - 1) * dy / 2];
      node(r, c) = nnode;
    end
  end
  m.xy = xy(1:nnode, :);
  m.km = zeros(nx * ny, 8);
  e = 0;
  for i = 1:nx
    for j = 1:ny
      c = 2 * i - 1;  r = 2 * j - 1;
      e += 1;
      m.km(e, :) = [node(r + 2, c + 2), node(r, c + 2), node(r + 2, c), node(r, c), ...
                    node(r + 1, c + 2), node(r + 1, c), node(r + 2, c + 1), node(r, c + 1)];
    end
  end
  m.ep = repmat([thick E nu], e, 1);
  m.kr = zeros(nnode, 2);
  w = zeros(nnode, 1);  me = rho * thick * dx * dy;
  for k = 1:e
    w(m.km(k, 1:4)) += 3 / 76 * me;
    w(m.km(k, 5:8)) += 16 / 76 * me;
  end
  m.mk = [w w];
  ke = @(k) ref_quad8(m.xy(m.km(k, :), :), thick, E, nu);
  [m.K, m.M] = bench_assemble(nnode, 2, m.km, @(k) deal(ke(k), []), m.mk);
end

function m = finish(m)
  m.free = find(reshape(m.kr', [], 1) != 1);
  ndof = columns(m.kr);
  m.hbw = ndof * (max(max(m.km, [], 2) - min(m.km, [], 2)) + 1);
end
