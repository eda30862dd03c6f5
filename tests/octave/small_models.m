function s = small_models()
% Small models whose outcome is known by hand, as argument lists of the
% matrix form (the counts form for springs).
%   bar      xy, km, ep of a plane truss bar of length 2 along x, EA = 8;
%            mk gives node 2 the mass 0.5 along the bar
%   chain    xy, km, ep, kr, mk: three unit masses on four unit springs
%            along x (bars of length 1, EA = 1), order 3
%   springs  a whole call for 2 pairs: four unit masses on springs 1, 10,
%            10.5, 11 to the ground, no elements; lambda = 1 settles within
%            a few passes, lambda = 10 needs about a hundred (its estimates
%            approach at the ratio 10/10.5 per pass)
%   frame3   a whole call: a frame member (type 20) from node 1 to node 3;
%            node 2, on no member, keeps only its rotation free
%   beam     a whole call for 2 pairs: a beam (type 10015) held nowhere;
%            nodes 1 to 3 with node 4 clamped are stiff, the deflection of
%            node 4 adds the rigid translation
  s.bar = {[0 0; 2 0], [1 2], 8};
  s.mk = [0 0; 0.5 0];
  s.chain = {[(0:4)', zeros(5, 1)], [1 2; 2 3; 3 4; 4 5], ones(4, 1), ...
             [1 1; 0 1; 0 1; 0 1; 1 1], [0 0; 1 0; 1 0; 1 0; 0 0]};
  s.springs = {2, 1, 1, 2, 0, 0, 4, zeros(4, 1), zeros(0, 2), zeros(0, 0), zeros(4, 1), ...
               ones(4, 1), [1; 10; 10.5; 11]};
  s.frame3 = {1, [0 0; 1 0; 2 0], [1 3], [2 500 0 0], [1 1 1; 1 1 0; 0 0 0], ones(3, 3)};
  s.beam = {2, [0; 0.8; 1.5; 2.5], [1 2; 2 3; 3 4], repmat([2 1], 3, 1), zeros(4, 2)};
end
