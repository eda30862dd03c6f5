function m = storage_models(name)
% STORAGE_MODELS  The models of the sparse-storage benchmarks, by name.
%
%   m = storage_models(name)
%
%   'square'     100 x 100 eight-node plane quadrilaterals, 1 m x 1 m,
%                clamped on one side, lumped masses: 60 400 free DOFs,
%                half bandwidth 610 as numbered across
%   'plate'      400 x 40 of them, 8 m x 0.8 m: 97 600 DOFs, hbw 250
%   'random'     the plate, its nodes numbered at random (a fixed seed)
%   'long'       1000 x 100 of them, 20 m x 2 m: about 600 000 DOFs
%   'building'   a space frame of 20 x 20 bays and 30 storeys,
%                4 m bays, 3.5 m storeys, clamped at the base, consistent
%                member masses from a density: 81 900 free DOFs
%   'cantilever' 400 beams with their mass: hbw 4
%   'frame'      a plane frame of 400 storeys and 5 bays, members with mass
%   m has the fields xy, km, ep, kr, mk and opts (options the model needs,
%   such as density) and name.
  switch name
    case 'square'
      m = quad8_plate(100, 100, 1, 1);
    case 'plate'
      m = quad8_plate(400, 40, 8, 0.8);
    case 'random'
      m = renumber(quad8_plate(400, 40, 8, 0.8), 7);
    case 'long'
      m = quad8_plate(1000, 100, 20, 2);
    case 'building'
      m = building(20, 20, 30);
    case 'cantilever'
      m = cantilever(400);
    case 'frame'
      m = plane_frame(400, 5);
    otherwise
      error('storage_models: no model %s', name);
  end
  m.name = name;
end

function m = quad8_plate(nx, ny, L, H)
% Steel plate 0.01 m thick, grid points at half the element size without
% element centres, numbered column by column (across the short side),
% 3/76 of an element's mass to each corner and 16/76 to each mid-side node.
  dx = L / nx;  dy = H / ny;  thick = 0.01;  rho = 7850;
  [C, R] = meshgrid(1:2 * nx + 1, 1:2 * ny + 1);
  keep = ~(mod(C, 2) == 0 & mod(R, 2) == 0);
  c = C(keep);  r = R(keep);
  nnode = numel(c);
  node = zeros(2 * ny + 1, 2 * nx + 1);
  node(sub2ind(size(node), r, c)) = 1:nnode;
  [I, J] = meshgrid(1:nx, 1:ny);
  cc = 2 * I(:) - 1;  rr = 2 * J(:) - 1;
  at = @(a, b) node(sub2ind(size(node), rr + a, cc + b));
  m.km = [at(2, 2), at(0, 2), at(2, 0), at(0, 0), at(1, 2), at(1, 0), at(2, 1), at(0, 1)];
  m.xy = [(c - 1) * dx / 2, (r - 1) * dy / 2];
  m.ep = repmat([thick 210e9 0.3], rows(m.km), 1);
  me = rho * thick * dx * dy;
  w = accumarray(reshape(m.km(:, 1:4), [], 1), 3 / 76 * me, [nnode 1]) + ...
      accumarray(reshape(m.km(:, 5:8), [], 1), 16 / 76 * me, [nnode 1]);
  m.mk = [w w];
  m.kr = zeros(nnode, 2);
  m.kr(m.xy(:, 1) == 0, :) = 1;
  m.opts = struct();
end

function m = renumber(m, seed)
% The nodes in a random order: node i becomes new(i).
  rand('seed', seed);
  [~, order] = sort(rand(rows(m.xy), 1));
  new(order) = 1:rows(m.xy);
  m.xy = m.xy(order, :);  m.mk = m.mk(order, :);  m.kr = m.kr(order, :);
  m.km = new(m.km);
end

function m = building(nbx, nby, ns)
% Columns and beams of steel sections; nodes numbered x first, then y, then
% up the storeys.
  [X, Y, Z] = ndgrid(0:nbx, 0:nby, 0:ns);
  m.xy = [4 * X(:), 4 * Y(:), 3.5 * Z(:)];
  id = reshape(1:numel(X), size(X));
  col = [reshape(id(:, :, 1:ns), [], 1), reshape(id(:, :, 2:ns + 1), [], 1)];
  bx = [reshape(id(1:nbx, :, 2:end), [], 1), reshape(id(2:nbx + 1, :, 2:end), [], 1)];
  by = [reshape(id(:, 1:nby, 2:end), [], 1), reshape(id(:, 2:nby + 1, 2:end), [], 1)];
  m.km = [col; bx; by];
  E = 210e9;  G = 81e9;
  column = [E G 2.0e-4 6.0e-5 1.0e-6 1.2e-2];
  beam = [E G 8.0e-5 3.0e-5 5.0e-7 8.0e-3];
  m.ep = [repmat(column, rows(col), 1); repmat(beam, rows(bx) + rows(by), 1)];
  nnode = rows(m.xy);
  m.kr = zeros(nnode, 6);
  m.kr(m.xy(:, 3) == 0, :) = 1;
  m.mk = zeros(nnode, 6);
  m.opts = struct('density', 7850 * [1.2e-2 * ones(rows(col), 1); 8.0e-3 * ones(rows(bx) + rows(by), 1)]);
end

function m = cantilever(nel)
  L = 10;  E = 210e9;  I = 8e-6;  mu = 30;
  m.xy = linspace(0, L, nel + 1)';
  m.km = [(1:nel)', (2:nel + 1)'];
  m.ep = repmat([E * I, mu], nel, 1);
  m.kr = zeros(nel + 1, 2);  m.kr(1, :) = 1;
  m.mk = zeros(nel + 1, 2);
  m.opts = struct();
end

function m = plane_frame(storeys, bays)
% Columns and beams of one section; nodes numbered floor by floor.
  [X, Z] = ndgrid(0:bays, 0:storeys);
  m.xy = [6 * X(:), 3.5 * Z(:)];
  id = reshape(1:numel(X), size(X));
  col = [reshape(id(:, 1:storeys), [], 1), reshape(id(:, 2:end), [], 1)];
  beam = [reshape(id(1:bays, 2:end), [], 1), reshape(id(2:end, 2:end), [], 1)];
  m.km = [col; beam];
  m.ep = repmat([210e9 * 2e-4, 210e9 * 1e-2, 80], rows(m.km), 1);
  nnode = rows(m.xy);
  m.kr = zeros(nnode, 3);  m.kr(m.xy(:, 2) == 0, :) = 1;
  m.mk = zeros(nnode, 3);
  m.opts = struct();
end
