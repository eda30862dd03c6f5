function model = triangle_square(m)
% model = triangle_square(m): m x m cells of two 3-node triangles each on
% the unit square (type 1036 with ep [0.01 1 0.3]), held along x = 0, with
% nodal masses 1e-3: 2(m + 1)^2 DOFs whose band is wide. model holds the
% arguments xy, km, ep, kr, mk of torvak_s.
  [i, j] = meshgrid(0:m, 0:m);
  xy = [i(:), j(:)] / m;
  id = reshape(1:(m + 1)^2, m + 1, m + 1);
  a = id(1:m, 1:m);  b = id(1:m, 2:m + 1);  c = id(2:m + 1, 2:m + 1);  d = id(2:m + 1, 1:m);
  km = [a(:) b(:) c(:); a(:) c(:) d(:)];
  kr = zeros(rows(xy), 2);
  kr(xy(:, 1) == 0, :) = 1;
  model = {xy, km, repmat([0.01 1 0.3], rows(km), 1), kr, ones(rows(xy), 2) * 1e-3};
end
