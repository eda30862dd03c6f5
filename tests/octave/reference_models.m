function models = reference_models()
% Real models of every element type, each a struct: name, the arguments of
% the matrix form (args), the supports kr and the full reference matrices K
% and M, assembled here from the element formulas (ref_assemble) with the
% nodal masses and springs, before the supports are removed.
  models = {plane_truss(), portal_frame(), loaded_frame(), foundation_beam(), space_truss(), ...
            space_frame(), cst_plate(), quad8_plate(), membrane()};
end

% Each model: the arguments of the matrix form and the reference matrices.
function m = model(name, neig, xy, km, ep, kr, mk, sc, element)
  [nnode, ndof] = size(kr);
  m.name = name;
  m.args = {neig, xy, km, ep, kr, mk};
  if ! isempty(sc)
    m.args{end + 1} = sc;   % an empty sc would be refused: leave it out
  end
  m.kr = kr;
  [m.K, m.M] = ref_assemble(nnode, ndof, km, element, mk, sc);
end

function m = plane_truss()
  % a bridge truss, pinned at node 1, on a roller at node 7
  xy = [0 0; 0.5 0.8; 1 0; 1.5 0.9; 2 0; 2.5 0.7; 3 0];
  km = [1 2; 1 3; 2 3; 2 4; 3 4; 3 5; 4 5; 4 6; 5 6; 5 7; 6 7];
  ep = (100 + 10 * (1:11))';
  kr = zeros(7, 2);  kr(1, :) = 1;  kr(7, 2) = 1;
  mk = [1 1.2; 0.8 1.1; 1.3 0.9; 1.0 1.4; 0.7 1.0; 1.2 0.6; 0.9 1.1];
  m = model('plane truss (10)', 3, xy, km, ep, kr, mk, [], ...
            @(e) deal(ref_truss(xy(km(e, 1), :), xy(km(e, 2), :), ep(e)), []));
end

function m = portal_frame()
  % clamped columns of different heights' stiffness, a beam with a lumped
  % machine mass at node 4 on top of the members' own mass
  xy = [0 0; 0 1.5; 0 3; 1.3 3; 2.7 3; 4 3; 4 1.4; 4 0];
  km = [1 2; 2 3; 3 4; 4 5; 5 6; 6 7; 7 8];
  ep = [2 800 1.0; 2 800 1.0; 5 1000 1.5; 5 1000 1.5; 5 1000 1.5; 3 900 1.2; 3 900 1.2];
  kr = zeros(8, 3);  kr([1 8], :) = 1;
  mk = zeros(8, 3);  mk(4, 1:2) = 0.5;
  m = model('portal frame (10020)', 4, xy, km, ep, kr, mk, [], ...
            @(e) ref_frame2d(xy(km(e, 1), :), xy(km(e, 2), :), ep(e, 1), ep(e, 2), ep(e, 3)));
end

function m = loaded_frame()
  % inclined members carrying line loads, which take no part in M; masses on
  % the translations only, so M is singular at the rotations
  xy = [0 0; 0.3 1.2; 0.8 2.0; 1.8 2.3; 2.9 2.1];
  km = [1 2; 2 3; 3 4; 4 5];
  ep = [2 500 3 -2; 2 500 1 1; 3 600 -4 2; 3 600 2 5];
  kr = [1 1 1; 0 0 0; 0 0 0; 0 0 0; 1 1 0];
  mk = [0 0 0; 1.0 1.1 0; 0.9 1.2 0; 1.3 0.8 0; 1 1 0];
  m = model('plane frame with line loads (20)', 3, xy, km, ep, kr, mk, [], ...
            @(e) deal(ref_frame2d(xy(km(e, 1), :), xy(km(e, 2), :), ep(e, 1), ep(e, 2), 0), []));
end

function m = foundation_beam()
  % a free beam on a stiffening elastic foundation, with line loads that take no part in M
  xy = [0; 0.7; 1.5; 2.2; 3.0; 4.1];
  km = [1 2; 2 3; 3 4; 4 5; 5 6];
  ep = [2 1 2 20; 2 -1 1 25; 2.5 3 0 50; 2.5 0 2 70; 2 1 1 90];
  kr = zeros(6, 2);
  mk = [0.5 0.02; 1.0 0.03; 1.1 0.02; 0.9 0.03; 1.2 0.02; 0.6 0.01];
  m = model('beam on elastic foundation (17)', 3, xy, km, ep, kr, mk, [], ...
            @(e) deal(ref_beam(abs(xy(km(e, 2)) - xy(km(e, 1))), ep(e, 1), 0, ep(e, 4)), []));
end

function m = space_truss()
  % a tower: fixed base triangle, a twisted octahedron and an apex
  xy = [0 0 0; 1.2 0 0; 0.5 1.0 0; 0.2 0.3 1.0; 1.0 0.2 1.1; 0.6 0.9 0.95; 0.55 0.45 2.0];
  km = [4 5; 5 6; 6 4; 1 4; 2 4; 2 5; 3 5; 3 6; 1 6; 4 7; 5 7; 6 7];
  ep = (50 + 3 * (1:12))';
  kr = zeros(7, 3);  kr(1:3, :) = 1;
  mk = [zeros(3, 3); 1.0 1.2 0.9; 0.8 1.1 1.3; 1.4 0.9 1.0; 0.5 0.6 0.7];
  m = model('space truss (110)', 3, xy, km, ep, kr, mk, [], ...
            @(e) deal(ref_truss(xy(km(e, 1), :), xy(km(e, 2), :), ep(e)), []));
end

function m = space_frame()
  % members along +z, +x, +y, -z and one skew member ending on springs; the
  % springs and masses at the clamped node 1 vanish with its supports
  xy = [0 0 0; 0 0 1.5; 1.2 0 1.5; 1.2 0.9 1.5; 1.2 0.9 0.3; 2.0 1.6 0.0];
  km = [1 2; 2 3; 3 4; 4 5; 5 6];
  ep = [100 40 0.02 0.03 0.04 1.0; 110 42 0.025 0.02 0.03 1.1; 100 40 0.02 0.03 0.04 1.0
        90 35 0.03 0.02 0.035 0.9; 120 45 0.02 0.025 0.04 1.2];
  kr = zeros(6, 6);  kr(1, :) = 1;
  mk = [1 1 1 1 1 1; repmat([1.0 1.1 0.9 0.010 0.012 0.014], 5, 1) .* (1 + 0.1 * (1:5)')];
  sc = zeros(6, 6);  sc(1, :) = 1000;  sc(6, :) = [50 60 70 5 6 7];
  m = model('space frame with springs (120)', 3, xy, km, ep, kr, mk, sc, ...
            @(e) deal(ref_frame3d(xy(km(e, 1), :), xy(km(e, 2), :), ep(e, 1), ep(e, 2), ...
                                  ep(e, 3), ep(e, 4), ep(e, 5), ep(e, 6)), []));
end

function m = cst_plate()
  % a cantilever plate of constant-strain triangles, some listed clockwise
  x = [0 0.6 1.3 2.0];  y = [0 0.45 1.0];
  node = @(i, j) (i - 1) * 3 + j;
  [X, Y] = meshgrid(x, y);
  xy = [X(:), Y(:)];                  % node (i, j) at (x(i), y(j)), column by column
  km = zeros(0, 3);
  for i = 1:3
    for j = 1:2
      p00 = node(i, j);  p10 = node(i + 1, j);  p01 = node(i, j + 1);  p11 = node(i + 1, j + 1);
      if mod(i + j, 2) == 0
        km = [km; p00 p10 p11; p00 p01 p11];   % second one clockwise
      else
        km = [km; p00 p10 p01; p10 p11 p01];
      end
    end
  end
  ne = rows(km);
  ep = [0.1 + 0.01 * (1:ne)', 1000 * ones(ne, 1), 0.3 * ones(ne, 1)];
  kr = zeros(12, 2);  kr(1:3, :) = 1;
  mk = [0.5 + 0.05 * (1:12)', 0.6 + 0.03 * (1:12)'];
  m = model('triangle plate (1036)', 4, xy, km, ep, kr, mk, [], ...
            @(e) deal(ref_cst(xy(km(e, :), :), ep(e, 1), ep(e, 2), ep(e, 3)), []));
end

function m = quad8_plate()
  % a tapering cantilever of three eight-node elements, one curved side
  xc = [0 0.7 1.5 2.4];
  top = @(x) 1 - 0.15 * x;
  xy = zeros(0, 2);  col = cell(1, 7);
  for c = 1:7
    if mod(c, 2) == 1
      x = xc((c + 1) / 2);  yy = [0, top(x) / 2, top(x)];
    else
      x = (xc(c / 2) + xc(c / 2 + 1)) / 2;  yy = [0, top(x)];
    end
    col{c} = rows(xy) + (1:numel(yy));
    xy = [xy; x * ones(numel(yy), 1), yy'];
  end
  km = zeros(3, 8);
  for i = 1:3
    l = col{2 * i - 1};  mid = col{2 * i};  r = col{2 * i + 1};
    % corners (right top, right bottom, left top, left bottom), then the
    % mid-sides right, left, top, bottom: corners 1, 2, 4, 3 run clockwise
    km(i, :) = [r(3) r(1) l(3) l(1) r(2) l(2) mid(2) mid(1)];
  end
  xy(col{4}(2), 2) += 0.03;
  ep = [0.1 1000 0.25; 0.12 1100 0.3; 0.09 900 0.2];
  nnode = rows(xy);
  kr = zeros(nnode, 2);  kr(col{1}, :) = 1;
  mk = [0.4 + 0.02 * (1:nnode)', 0.5 + 0.01 * (1:nnode)'];
  m = model('eight-node plate (1416)', 4, xy, km, ep, kr, mk, [], ...
            @(e) deal(ref_quad8(xy(km(e, :), :), ep(e, 1), ep(e, 2), ep(e, 3)), []));
end

function m = membrane()
  % a membrane of six-node triangles held along two edges, masses at all nodes
  gx = linspace(0, 1.5, 7);  gy = linspace(0, 1.0, 5);
  g = @(i, j) (i - 1) * 5 + j;
  [Xg, Yg] = meshgrid(gx, gy);
  xy = [Xg(:), Yg(:)];
  km = zeros(0, 6);
  for I = 1:3
    for J = 1:2
      a = 2 * I - 1;  b = 2 * J - 1;
      km = [km; g(a, b) g(a+2, b) g(a+2, b+2) g(a+1, b) g(a+2, b+1) g(a+1, b+1)
                g(a, b) g(a+2, b+2) g(a, b+2) g(a+1, b+1) g(a+1, b+2) g(a, b+1)];
    end
  end
  kr = zeros(35, 1);  kr(xy(:, 1) == 0 | xy(:, 2) == 0) = 1;
  mk = 0.5 + 0.01 * (1:35)';
  m = model('six-node membrane (2036)', 4, xy, km, zeros(rows(km), 0), kr, mk, [], ...
            @(e) deal(ref_tri6(xy(km(e, 1:3), :)), []));
end
