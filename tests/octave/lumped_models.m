function models = lumped_models(count, seed)
% count random models whose only mass is a few nodal masses mk, so that M is
% diagonal and singular: frames (type 20) of one to three bays and one to
% four storeys, and cantilevers of type-15 beams, a mass on some of the
% translations and none on the rotations. Each is a struct with the call's
% arguments (args), neig (up to three beyond the finite eigenvalues) and
% the exact lowest eigenvalues (lambda): the massless DOFs condensed out of
% K, then the dense eigenvalues of the condensed pencil.
  rand('state', seed);
  models = cell(1, count);
  for c = 1:count
    if rand() < 0.5
      [xy, km, ep, kr] = frame(1 + floor(3 * rand()), 1 + floor(4 * rand()));
      ndof = 3;
    else
      ne = 2 + floor(19 * rand());
      xy = linspace(0, 2 + 8 * rand(), ne + 1)';
      km = [(1:ne)' (2:ne + 1)'];
      ep = [(1e4 + 1e6 * rand(ne, 1)) zeros(ne, 2)];
      kr = zeros(ne + 1, 2);  kr(1, :) = 1;
      ndof = 2;
    end
    nnode = rows(xy);
    mk = zeros(nnode, ndof);
    carriers = find(! kr(:, 1));
    pick = carriers(rand(size(carriers)) < 0.3);
    if isempty(pick)
      pick = carriers(end);
    end
    mk(pick, 1) = 10 .^ (1 + 3 * rand(numel(pick), 1));
    if ndof == 3
      up = carriers(rand(size(carriers)) < 0.2);
      mk(up, 2) = 10 .^ (1 + 3 * rand(numel(up), 1));
    end
    m.args = {xy, km, ep, kr, mk};
    m.lambda = condensed_eig(m.args);
    m.neig = max(1, numel(m.lambda) - 2 + floor(6 * rand()));
    models{c} = m;
  end
end

function [xy, km, ep, kr] = frame(bays, storeys)
  [X, Y] = meshgrid(5 * (0:bays), 3 * (0:storeys));
  xy = [X(:) Y(:)];
  id = reshape(1:rows(xy), storeys + 1, bays + 1);
  columns = [reshape(id(1:end - 1, :), [], 1) reshape(id(2:end, :), [], 1)];
  beams = [reshape(id(2:end, 1:end - 1), [], 1) reshape(id(2:end, 2:end), [], 1)];
  km = [columns; beams];
  ep = [repmat([1.1962e7 1.6401e9 0 0], rows(columns), 1); ...
        repmat([1.7548e7 1.1298e9 0 0], rows(beams), 1)];
  ep(:, 1:2) .*= 0.5 + rand(rows(km), 2);
  kr = zeros(rows(xy), 3);
  kr(xy(:, 2) == 0, :) = 1;
end
