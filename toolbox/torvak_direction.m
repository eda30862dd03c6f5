function r = torvak_direction(dir, nnode, ndof, ncoor)
% TORVAK_DIRECTION  DOF-influence vector of a rigid translation of a torvak_s model.
%
%   r = torvak_direction(dir, nnode, ndof, ncoor)
%
%   Returns the displacement of every DOF of the model when the whole model
%   (and the ground it stands on) moves by a unit length in the direction
%   dir without turning: 1 at the translational DOF in that direction of
%   every node, 0 at every other DOF, the rotations included. This is the
%   vector r that torvak_modal needs for participation factors and
%   effective modal masses. The supported DOFs keep their 1: they move with
%   the ground.
%
%   INPUTS
%
%   dir     'x', 'y' or 'z' (in any case).
%   nnode   number of nodes (rows of xy).
%   ndof    DOFs per node (columns of kr).
%   ncoor   coordinates per node (columns of xy).
%
%   OUTPUTS
%
%   r       (nnode*ndof) x 1, in the row order of the modes of torvak_s:
%           row (node-1)*ndof + dof belongs to DOF dof of that node.
%
%   ELEMENT FAMILIES
%
%   The pair ncoor, ndof tells the family and its DOF order (see the table
%   of element types in help torvak_s):
%
%   ncoor ndof  types              DOFs             directions
%     2     2   10 1036 1416       ux uy            x y
%     3     3   110                ux uy uz         x y z
%     1     2   15 17 10015        w th             y (w, the deflection)
%     2     3   20 10020           ux uy th         x y
%     3     6   120                ux uy uz         x y z
%                                  thx thy thz
%
%   A beam lies along x and deflects by w, taken as the direction 'y'; it
%   has no axial DOF, so 'x' is an error for it. The scalar field of type
%   2036 (ncoor 2, ndof 1) has no translation at all.
%
%   ERRORS
%
%   torvak_direction:nargin       not four inputs.
%   torvak_direction:dir          dir is not 'x', 'y' or 'z'.
%   torvak_direction:size         nnode, ndof or ncoor is not a whole
%                                 number >= 0.
%   torvak_direction:noTranslation  the scalar field (ncoor 2, ndof 1).
%   torvak_direction:family       a pair ncoor, ndof of no element type.
%   torvak_direction:noDirection  a direction the family does not have
%                                 ('z' in a plane model, 'x' on a beam).
%
%   EXAMPLE
%
%     % A cantilever of 10 beam elements: the deflections move by 1, the
%     % rotations stay 0.
%     r = torvak_direction('y', 11, 2, 1);    % [1; 0; 1; 0; ...]
%     % A plane truss bridge with 7 nodes, horizontal ground motion:
%     r = torvak_direction('x', 7, 2, 2);     % [1; 0; 1; 0; ...]

  if nargin ~= 4
    error('torvak_direction:nargin', ['torvak_direction: four inputs expected: ' ...
          'dir, nnode, ndof, ncoor.']);
  end
  if isstring(dir)
    dir = char(dir);
  end
  names = 'xyz';
  if ~ischar(dir) || numel(dir) ~= 1 || ~any(lower(dir) == names)
    error('torvak_direction:dir', 'torvak_direction: dir must be ''x'', ''y'' or ''z''.');
  end
  sizes = {nnode, ndof, ncoor};
  labels = {'nnode', 'ndof', 'ncoor'};
  for i = 1:3
    v = sizes{i};
    if ~(isnumeric(v) && isreal(v) && isscalar(v) && isfinite(v) && v >= 0 && v == fix(v))
      error('torvak_direction:size', 'torvak_direction: %s must be a whole number >= 0.', ...
            labels{i});
    end
  end

  % dofs(k) is the DOF (1 ... ndof) of the translation along axis k (x, y,
  % z), 0 where the family has none.
  switch sprintf('%d/%d', ncoor, ndof)
    case {'2/2', '2/3'}
      dofs = [1 2 0];
    case {'3/3', '3/6'}
      dofs = [1 2 3];
    case '1/2'
      dofs = [0 1 0];
    case '2/1'
      error('torvak_direction:noTranslation', ['torvak_direction: the scalar field ' ...
            '(ncoor 2, ndof 1, type 2036) has no translational DOF.']);
    otherwise
      error('torvak_direction:family', ['torvak_direction: no element type has ncoor = %d ' ...
            'and ndof = %d.'], ncoor, ndof);
  end
  d = dofs(lower(dir) == names);
  if d == 0 && ncoor == 1
    error('torvak_direction:noDirection', ['torvak_direction: a beam (ncoor 1, ndof 2) ' ...
          'moves only by its deflection w, direction y; it has no DOF in %s.'], lower(dir));
  elseif d == 0
    error('torvak_direction:noDirection', ['torvak_direction: a plane model (ncoor 2) ' ...
          'has no translation in z.']);
  end
  r = zeros(nnode * ndof, 1);
  r(d:ndof:end) = 1;
end
